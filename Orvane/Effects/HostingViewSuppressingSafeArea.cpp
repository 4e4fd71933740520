#include "Orvane/Effects/HostingViewSuppressingSafeArea.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHosting, "com.pruvelkaston.Orvane.HostingViewSuppressingSafeArea")

HostingViewSuppressingSafeArea::HostingViewSuppressingSafeArea(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void HostingViewSuppressingSafeArea::setAdditionalSafeAreaInsets(const QMarginsF& insets)
{
    qCDebug(lcHosting).nospace() << "additionalSafeAreaInsets.set " << insets;
}

void HostingViewSuppressingSafeArea::setAdditionalSafeAreaInsets(double top, double left, double bottom, double right)
{
    setAdditionalSafeAreaInsets(QMarginsF(left, top, right, bottom));
}

void HostingViewSuppressingSafeArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutChildren();
    emit safeAreaRectChanged();
}

void HostingViewSuppressingSafeArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange) layoutChildren();
}

void HostingViewSuppressingSafeArea::layoutChildren()
{
    for (QQuickItem* child : childItems()) {
        child->setPosition({0, 0});
        child->setSize(size());
    }
}
