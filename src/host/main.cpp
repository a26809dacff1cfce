/*
 * Hands the command line to runHost and returns its exit code.
 */
#include "host.h"

int main(int argc, char *argv[])
{
    return orbitra::runHost(argc, argv);
}
