#pragma once

#include <QHash>
#include <QList>
#include <QVariant>

// One entry of a drop-down's menu: an option or a separator. Two entries are
// equal when both are separators, or both options with equal values. QML sees
// an entry as the map {separator, value}.
struct DropdownMenuItem {
    bool isSeparator = false;
    QVariant option;   // unused for a separator

    static DropdownMenuItem separator() { return {true, {}}; }
    static DropdownMenuItem of(const QVariant& value) { return {false, value}; }

    bool operator==(const DropdownMenuItem& other) const
    {
        return isSeparator == other.isSeparator && (isSeparator || option == other.option);
    }

    QVariantMap toMap() const;
    static QVariantList toList(const QList<DropdownMenuItem>& items);

    // One option entry per value, in order.
    static QList<DropdownMenuItem> options(const QVariantList& values);
    // Each group's options in order, with one separator before every non-empty
    // group that follows an earlier non-empty one: never first, last or doubled.
    static QList<DropdownMenuItem> grouped(const QList<QVariantList>& groups);
};

// The case number first (0 option, 1 separator), then an option's value.
size_t qHash(const DropdownMenuItem& item, size_t seed = 0);
