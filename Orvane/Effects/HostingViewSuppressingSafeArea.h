#pragma once

#include <QMarginsF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Hosts content over its whole area with no safe-area inset: every child is laid
// out to fill it, the safe area is the item's frame, and added insets are ignored
// (with a debug line). The modal windows host their content in it.
//   HostingViewSuppressingSafeArea { anchors.fill: parent; ModalContent { } }
class HostingViewSuppressingSafeArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF safeAreaRect READ safeAreaRect NOTIFY safeAreaRectChanged)
public:
    explicit HostingViewSuppressingSafeArea(QQuickItem* parent = nullptr);

    QMarginsF safeAreaInsets() const { return {}; }
    QMarginsF additionalSafeAreaInsets() const { return {}; }
    void setAdditionalSafeAreaInsets(const QMarginsF& insets);
    Q_INVOKABLE void setAdditionalSafeAreaInsets(double top, double left, double bottom, double right);
    QRectF safeAreaRect() const { return QRectF(position(), size()); }
    // The guide content is pinned to: the item itself, edge to edge.
    QQuickItem* safeAreaLayoutGuide() { return this; }

signals:
    void safeAreaRectChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void layoutChildren();
};
