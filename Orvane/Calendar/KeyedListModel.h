#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list for views whose rows are told apart by a key: a new list keeps the rows
// whose keys stay (updating their item), moves them into the new order, removes
// the others and inserts new ones, so a view animates rows coming and going
// instead of rebuilding them all. Roles: `key` and `item` (a map).
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the calendar widget's model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    struct Row {
        QString key;
        QVariantMap item;
        bool operator==(const Row&) const = default;
    };
    enum Role { KeyRole = Qt::UserRole + 1, ItemRole };

    explicit KeyedListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows with repeated keys after the first are dropped.
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int index) const { return index >= 0 && index < m_rows.size() ? m_rows[index].item : QVariantMap(); }

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};
