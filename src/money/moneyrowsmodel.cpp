#include "money/moneyrowsmodel.h"

namespace orbitra {

MoneyRowsModel::MoneyRowsModel(QObject *parent) : RowsModel(parent) {}

void MoneyRowsModel::reset(int count, Maker maker, const QStringList &ids)
{
    replaceRows(count, ids, [&] {
        m_maker = std::move(maker);
        m_made.assign(size_t(std::max(0, count)), std::nullopt);
    });
}

const MoneyRow &MoneyRowsModel::row(int index) const
{
    Q_ASSERT(index >= 0 && index < count());
    std::optional<MoneyRow> &slot = m_made[size_t(index)];
    if (!slot)
        slot = m_maker(index);
    return *slot;
}

QList<MoneyRow> MoneyRowsModel::rows() const
{
    QList<MoneyRow> all;
    all.reserve(count());
    for (int i = 0; i < count(); ++i)
        all.append(row(i));
    return all;
}

QVariantMap MoneyRowsModel::get(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const MoneyRow &r = row(index);
    return {{QStringLiteral("rowId"), r.id},         {QStringLiteral("glyph"), r.icon},
            {QStringLiteral("title"), r.title},      {QStringLiteral("line"), r.line},
            {QStringLiteral("amount"), r.amount},    {QStringLiteral("actionLabel"), r.action},
            {QStringLiteral("share"), r.share},      {QStringLiteral("done"), r.done},
            {QStringLiteral("status"), r.status}};
}

QVariant MoneyRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const MoneyRow &r = row(index.row());
    switch (role) {
    case IdRole: return r.id;
    case IconRole: return r.icon;
    case Qt::DisplayRole:
    case TitleRole: return r.title;
    case LineRole: return r.line;
    case AmountRole: return r.amount;
    case ActionRole: return r.action;
    case ShareRole: return r.share;
    case DoneRole: return r.done;
    case StatusRole: return r.status;
    default: return {};
    }
}

QString MoneyRowsModel::searchText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const MoneyRow &r = row(index);
    return r.title + QLatin1Char('\n') + r.line + QLatin1Char('\n') + r.amount;
}

QHash<int, QByteArray> MoneyRowsModel::roleNames() const
{
    return {{IdRole, "rowId"},     {IconRole, "glyph"},     {TitleRole, "title"}, {LineRole, "line"},
            {AmountRole, "amount"}, {ActionRole, "actionLabel"}, {ShareRole, "share"}, {DoneRole, "done"},
            {StatusRole, "status"}};
}

}  // namespace orbitra
