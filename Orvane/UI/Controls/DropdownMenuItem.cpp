#include "Orvane/UI/Controls/DropdownMenuItem.h"

QVariantMap DropdownMenuItem::toMap() const
{
    if (isSeparator) return {{"separator", true}};
    return {{"separator", false}, {"value", option}};
}

QVariantList DropdownMenuItem::toList(const QList<DropdownMenuItem>& items)
{
    QVariantList list;
    for (const auto& item : items) list.append(item.toMap());
    return list;
}

QList<DropdownMenuItem> DropdownMenuItem::options(const QVariantList& values)
{
    QList<DropdownMenuItem> items;
    for (const auto& v : values) items.append(of(v));
    return items;
}

QList<DropdownMenuItem> DropdownMenuItem::grouped(const QList<QVariantList>& groups)
{
    QList<DropdownMenuItem> items;
    for (const auto& group : groups) {
        if (group.isEmpty()) continue;
        if (!items.isEmpty()) items.append(separator());
        items.append(options(group));
    }
    return items;
}

size_t qHash(const DropdownMenuItem& item, size_t seed)
{
    seed = qHashMulti(seed, item.isSeparator ? 1 : 0);
    if (!item.isSeparator) seed = qHashMulti(seed, item.option.toString());
    return seed;
}
