#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class RoundedShape;

// A vertical stack that puts a thin separator after every visible child but the
// last. Each child is one row whatever made it (a Repeater's delegates count one
// by one); a hidden child adds no row and no separator. With dividers the rows
// are `spacing` apart on both sides of each separator; without them the gap is
// half of `spacing`. The separators are inset 0.5 on each side in the light
// appearance and 1 in the dark one. A row that sets no width of its own takes
// the stack's width; one that does keeps it and is centred.
//   DividedVerticalStack { width: parent.width; showDividers: true; Row1 {} Row2 {} }
class DividedVerticalStack : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(bool showDividers READ showDividers WRITE setShowDividers NOTIFY showDividersChanged)
    Q_PROPERTY(int separatorCount READ separatorCount NOTIFY laidOut)
public:
    explicit DividedVerticalStack(QQuickItem* parent = nullptr);

    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);
    bool showDividers() const { return m_showDividers; }
    void setShowDividers(bool show);

    // The gap between rows the stack uses for a requested spacing.
    static double stackSpacing(double spacing, bool showDividers) { return showDividers ? spacing : spacing / 2; }
    static double separatorInset(bool dark) { return dark ? 1 : 0.5; }

    int separatorCount() const;
    // The separator's frame in the stack, for views and tests.
    Q_INVOKABLE QRectF separatorFrame(int index) const;
    // The rows in order: the visible children.
    QList<QQuickItem*> rows() const;

signals:
    void spacingChanged();
    void showDividersChanged();
    void laidOut();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);
    bool isSeparator(const QQuickItem* item) const;

    double m_spacing = 0;
    bool m_showDividers = true;
    QList<QPointer<RoundedShape>> m_separators;
    // The width the stack gave each row it stretched: a row whose width is
    // another has a width of its own.
    QHash<const QQuickItem*, double> m_givenWidths;
};
