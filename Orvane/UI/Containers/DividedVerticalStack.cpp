#include "Orvane/UI/Containers/DividedVerticalStack.h"

#include "Orvane/Settings/Palette.h"
#include "Orvane/UI/Styles/RoundedShape.h"

#include <algorithm>
#include <optional>

DividedVerticalStack::DividedVerticalStack(QQuickItem* parent) : QQuickItem(parent)
{
    connect(&Palette::shared(), &Palette::appearanceChanged, this, [this] { polish(); });
}

void DividedVerticalStack::setSpacing(double spacing)
{
    if (qFuzzyCompare(m_spacing + 1, spacing + 1)) return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void DividedVerticalStack::setShowDividers(bool show)
{
    if (m_showDividers == show) return;
    m_showDividers = show;
    emit showDividersChanged();
    polish();
}

bool DividedVerticalStack::isSeparator(const QQuickItem* item) const
{
    return std::any_of(m_separators.cbegin(), m_separators.cend(), [item](const auto& s) { return s == item; });
}

QList<QQuickItem*> DividedVerticalStack::rows() const
{
    QList<QQuickItem*> list;
    for (QQuickItem* child : childItems()) {
        if (isSeparator(child)) continue;
        // A Repeater holds no row of its own; a hidden child adds nothing.
        if (!child->property("visible").toBool() || child->inherits("QQuickRepeater")) continue;
        list.append(child);
    }
    return list;
}

int DividedVerticalStack::separatorCount() const
{
    return int(std::count_if(m_separators.cbegin(), m_separators.cend(), [](const auto& s) { return s && s->isVisible(); }));
}

QRectF DividedVerticalStack::separatorFrame(int index) const
{
    if (index < 0 || index >= m_separators.size() || !m_separators[index] || !m_separators[index]->isVisible()) return {};
    const RoundedShape* s = m_separators[index];
    return {s->x(), s->y(), s->width(), s->height()};
}

void DividedVerticalStack::watch(QQuickItem* child)
{
    if (isSeparator(child)) return;
    connect(child, &QQuickItem::visibleChanged, this, [this] { polish(); });
    connect(child, &QQuickItem::widthChanged, this, [this] { polish(); });
    connect(child, &QQuickItem::heightChanged, this, [this] { polish(); });
    connect(child, &QQuickItem::implicitWidthChanged, this, [this] { polish(); });
    connect(child, &QQuickItem::implicitHeightChanged, this, [this] { polish(); });
}

void DividedVerticalStack::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        if (!isSeparator(data.item)) disconnect(data.item, nullptr, this, nullptr);
        m_givenWidths.remove(data.item);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void DividedVerticalStack::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void DividedVerticalStack::updatePolish()
{
    const QList<QQuickItem*> list = rows();
    const double gap = stackSpacing(m_spacing, m_showDividers);
    const bool dark = Palette::shared().isDark();
    const double inset = separatorInset(dark);
    const int wanted = m_showDividers ? std::max<int>(0, int(list.size()) - 1) : 0;
    while (m_separators.size() < wanted) {
        auto* separator = new RoundedShape;
        m_separators.append(separator);   // known as a separator before it becomes a child
        separator->setParent(this);
        separator->setParentItem(this);
        separator->setZ(1);
    }
    // A row with a width of its own counts with it; one without (its width is the
    // one the stack gave it, or its implicit width), with its implicit width.
    const auto same = [](double a, double b) { return qFuzzyCompare(a + 1, b + 1); };
    const auto ownWidth = [this, same](const QQuickItem* row) -> std::optional<double> {
        const auto given = m_givenWidths.constFind(row);
        const bool flexible = given != m_givenWidths.cend() ? same(row->width(), *given)
                                                             : row->width() <= 0 || same(row->width(), row->implicitWidth());
        if (flexible) return std::nullopt;
        return row->width();
    };
    double widest = 0;
    for (QQuickItem* row : list) widest = std::max(widest, ownWidth(row).value_or(row->implicitWidth()));
    const double w = width() > 0 ? width() : widest;
    double y = 0;
    int used = 0;
    for (int i = 0; i < list.size(); ++i) {
        QQuickItem* row = list[i];
        if (i > 0) y += gap;
        if (const auto own = ownWidth(row)) {
            m_givenWidths.remove(row);
            row->setX((w - *own) / 2);
        } else {
            m_givenWidths.insert(row, w);
            row->setWidth(w);
            row->setX(0);
        }
        row->setY(y);
        y += row->height();
        if (i + 1 < list.size() && m_showDividers) {
            RoundedShape* separator = m_separators[used++];
            y += gap;
            separator->setFillColor(Palette::shared().colorFor(QStringLiteral("QuaternaryLabel"), dark));
            separator->setVisible(true);
            separator->setX(inset);
            separator->setY(y);
            separator->setWidth(std::max(0.0, w - 2 * inset));
            separator->setHeight(1);
            y += 1;
        }
    }
    for (int i = used; i < m_separators.size(); ++i)
        if (m_separators[i]) m_separators[i]->setVisible(false);
    setImplicitWidth(widest);
    setImplicitHeight(y);
    emit laidOut();
}
