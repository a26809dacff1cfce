#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace orbitra {

// Why a form refused to save, per field: a short line shown under each field at fault. The
// fields are kept in the order they were found, which is the form's reading order, so the
// first is the one the keyboard focus goes to.
class FieldErrors {
public:
    void add(const QString &field, const QString &message) { m_errors.append({field, message}); }
    bool isEmpty() const { return m_errors.isEmpty(); }
    QString first() const { return m_errors.isEmpty() ? QString() : m_errors.first().first; }

    QString message(const QString &field) const
    {
        for (const auto &error : m_errors) {
            if (error.first == field)
                return error.second;
        }
        return {};
    }

    // Answers whether something was removed.
    bool remove(const QString &field)
    {
        return m_errors.removeIf([&](const auto &error) { return error.first == field; }) > 0;
    }

    QVariantMap toMap() const
    {
        QVariantMap map;
        for (const auto &error : m_errors)
            map.insert(error.first, error.second);
        return map;
    }

    bool operator==(const FieldErrors &other) const { return m_errors == other.m_errors; }

private:
    QList<QPair<QString, QString>> m_errors;
};

// The lines of the checks the forms share.
namespace fieldmessages {
inline QString enterName() { return QStringLiteral("Enter a name"); }
inline QString enterAmount() { return QStringLiteral("Enter an amount"); }
inline QString amountNotNumber() { return QStringLiteral("Enter an amount as a number, like 12.50"); }
inline QString amountGrouping() { return QStringLiteral("Use a point for pence and commas only between thousands, like 1,250.50"); }
inline QString amountPoints() { return QStringLiteral("Use one decimal point, like 12.50"); }
inline QString amountAboveZero() { return QStringLiteral("Enter an amount greater than 0"); }
inline QString amountNotNegative() { return QStringLiteral("Enter an amount of 0 or more"); }
inline QString wholeMiles() { return QStringLiteral("Enter a whole number of miles"); }
inline QString milesNotNegative() { return QStringLiteral("Enter 0 miles or more"); }
}  // namespace fieldmessages

}  // namespace orbitra
