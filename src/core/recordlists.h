#pragma once

#include <QList>
#include <QString>

namespace orbitra {

// Store operations find a record again by id after every wait, as positions may have moved.

// The position of the first record with this id, or -1.
template <typename Record>
qsizetype indexOfId(const QList<Record> &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return -1;
}

// Removes every record with this id.
template <typename Record>
void removeId(QList<Record> &list, const QString &id)
{
    list.removeIf([&id](const Record &record) { return record.id == id; });
}

}  // namespace orbitra
