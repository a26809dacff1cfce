#pragma once

#include "core/rowsmodel.h"

#include <QString>

namespace orbitra {

// One row of a money list as the screen shows it. Each list fills the fields it needs:
// a bill row uses most of them, a category row only icon, title, amount and share.
struct MoneyRow {
    Q_GADGET
    Q_CLASSINFO("searched", "title line amount")
    Q_PROPERTY(QString rowId MEMBER rowId)            // the record's id; empty for category rows
    Q_PROPERTY(QString icon MEMBER icon)              // Material icon name
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString line MEMBER line)              // the grey line under the title
    Q_PROPERTY(QString amount MEMBER amount)          // the figure at the right, formatted
    Q_PROPERTY(QString actionText MEMBER actionText)  // the row's button text ("Mark paid"); empty for none
    Q_PROPERTY(QString percent MEMBER percent)        // a goal's progress, "25%"
    Q_PROPERTY(double share MEMBER share)             // a bar's fill, 0..1
    Q_PROPERTY(bool done MEMBER done)                 // a goal that has been reached
    Q_PROPERTY(QString status MEMBER status)          // a pill beside the title, such as "Overdue"; empty for none
    // An activity row: which editor opens it ("payment", "expense", "service", "receipt",
    // "contribution"), the entry's position in its record's history, and what the editor is
    // called, for the screen reader.
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(int entry MEMBER entry)
    Q_PROPERTY(QString opens MEMBER opens)

public:
    QString rowId;
    QString icon;
    QString title;
    QString line;
    QString amount;
    QString actionText;
    QString percent;
    double share = 0;
    bool done = false;
    QString status;
    QString kind;
    int entry = -1;
    QString opens;

    friend bool operator==(const MoneyRow &, const MoneyRow &) = default;
};

using MoneyRowsModel = RowList<MoneyRow>;
extern template class RowList<MoneyRow>;

}  // namespace orbitra
