#include "host.h"

#include "documents/thumbnailer.h"

#include <cstring>

int main(int argc, char *argv[])
{
    // The same program draws thumbnails in processes of their own (documents/thumbnailservice.h).
    if (argc == 2 && std::strcmp(argv[1], "--thumbnail-worker") == 0)
        return orbitra::runThumbnailWorker(argc, argv);
    return orbitra::runHost(argc, argv);
}
