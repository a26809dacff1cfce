#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>

// One bank statement as the readers hand it over: what the review matches against the
// household's records. Readers know nothing of records; the review knows nothing of formats.

struct StatementLine {
    QString transactionId;  // the bank's own id (OFX FITID); empty when the format has none
    QDate date;
    double amount = 0;      // signed: negative is money paid out, positive money paid in
    QString name;           // payee or description as the bank wrote it
    QString memo;
    QString type;           // the format's transaction type (OFX TRNTYPE, QIF N), may be empty
    int sourceLine = 0;     // 1-based line (or element) in the file, for messages
};

struct StatementAccount {
    QString id;     // the account as the file names it (bank and account id); may be empty
    QString label;  // what the user is shown when a file holds several accounts
    QString format; // "OFX", "QFX", "QIF" or "CSV"
    QList<StatementLine> lines;
};

// Carried in a QVariant through QML, from the readers' flow to the review.
Q_DECLARE_METATYPE(StatementAccount)
