#include "Orvane/Calendar/KeyedListModel.h"

#include <QSet>

int KeyedListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows[index.row()];
    if (role == KeyRole) return row.key;
    if (role == ItemRole) return row.item;
    return {};
}

QHash<int, QByteArray> KeyedListModel::roleNames() const { return {{KeyRole, "key"}, {ItemRole, "item"}}; }

void KeyedListModel::setRows(const QList<Row>& incoming)
{
    QList<Row> rows;
    QSet<QString> keys;
    for (const Row& row : incoming)
        if (!keys.contains(row.key)) {
            keys.insert(row.key);
            rows.append(row);
        }
    const qsizetype before = m_rows.size();
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (keys.contains(m_rows[i].key)) continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& wanted = rows[i];
        if (i < m_rows.size() && m_rows[i].key == wanted.key) {
            if (m_rows[i].item != wanted.item) {
                m_rows[i].item = wanted.item;
                emit dataChanged(index(int(i)), index(int(i)), {ItemRole});
            }
            continue;
        }
        qsizetype found = -1;
        for (qsizetype j = i + 1; j < m_rows.size(); ++j)
            if (m_rows[j].key == wanted.key) {
                found = j;
                break;
            }
        if (found >= 0) {
            beginMoveRows({}, int(found), int(found), {}, int(i));
            m_rows.move(found, i);
            endMoveRows();
            if (m_rows[i].item != wanted.item) {
                m_rows[i].item = wanted.item;
                emit dataChanged(index(int(i)), index(int(i)), {ItemRole});
            }
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, wanted);
            endInsertRows();
        }
    }
    if (m_rows.size() != before) emit countChanged();
}
