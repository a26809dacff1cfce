#pragma once

#include "core/rowsmodel.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace orbitra {

// One row of a money list as the screen shows it. Each list fills the fields it needs:
// a bill row uses all of them, a category row only icon, title, amount and share.
struct MoneyRow {
    QString id;      // the record's id; empty for derived rows (categories, activity)
    QString icon;    // Material icon name
    QString title;
    QString line;    // the grey line under the title
    QString amount;  // the figure at the right, formatted
    QString action;  // the row's button text, or a percentage on a goal card
    double share = 0;  // a bar's fill, 0..1
    bool done = false;  // a goal that has been reached
    QString status;     // a pill beside the title, such as "Overdue"; empty for none

    friend bool operator==(const MoneyRow &, const MoneyRow &) = default;
};

// A list of money rows whose texts are made only when a row is first read. The screen
// rebuilds on every store change; a list of ten thousand bills then costs a sort, not ten
// thousand sets of formatted dates, until the rows are actually shown.
class MoneyRowsModel : public RowsModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, IconRole, TitleRole, LineRole, AmountRole, ActionRole, ShareRole, DoneRole, StatusRole };
    using Maker = std::function<MoneyRow(int)>;

    explicit MoneyRowsModel(QObject *parent = nullptr);

    // Replaces every row: `count` rows, row i made by maker(i) when first read. Rows of
    // records name them in `ids` (one per row), so that views follow a record that moves.
    void reset(int count, Maker maker, const QStringList &ids = {});
    const MoneyRow &row(int index) const;
    QList<MoneyRow> rows() const;  // every row, made now; for tests and tools
    Q_INVOKABLE QVariantMap get(int index) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QString searchText(int row) const override;  // title, line and amount

private:
    Maker m_maker;
    mutable std::vector<std::optional<MoneyRow>> m_made;
};

}  // namespace orbitra
