#include "Orvane/UI/Controls/NativeMenuPicker.h"

#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/Settings/TextFormatting.h"
#include "Orvane/UI/Controls/ControlRules.h"
#include "Platform/Simulator/WindowTags.h"
#include "Shared/OutsideText.h"

#include <QAction>
#include <QFont>
#include <QJsonArray>
#include <QMenu>
#include <QQuickItem>
#include <QUrl>

namespace {
QPointer<NativeMenuPicker> g_open;

QString text(const QVariantMap& entry, const char* key) { return entry.value(QLatin1String(key)).toString(); }

// Labels may name a display or another program: each reads as itself, never as a shortcut mark or a reordering.
QString label(const QVariantMap& entry) { return OutsideText::menuEntry(text(entry, "label")); }

QIcon imageIcon(const QString& url)
{
    if (url.isEmpty()) return {};
    const QUrl parsed(url);
    // Only the application's own resources and local files name a picture.
    if (parsed.scheme() == QLatin1String("qrc")) return QIcon(QLatin1Char(':') + parsed.path());
    if (parsed.isLocalFile()) return QIcon(parsed.toLocalFile());
    return {};
}
}

NativeMenuPicker::NativeMenuPicker(QObject* parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_menu->setToolTipsVisible(false);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &NativeMenuPicker::menuWillOpen);
    connect(m_menu.get(), &QMenu::aboutToHide, this, &NativeMenuPicker::menuDidClose);
    connect(m_menu.get(), &QMenu::hovered, this, &NativeMenuPicker::highlight);
    connect(m_menu.get(), &QMenu::triggered, this, [this](QAction* action) { choose(action->data().toInt()); });
}

NativeMenuPicker::~NativeMenuPicker()
{
    // The menu's own hiding must not call back into a half-destroyed picker.
    m_menu->disconnect(this);
    if (g_open == this) g_open = nullptr;
}

void NativeMenuPicker::setEntries(const QVariantList& entries)
{
    m_entries = entries;
    emit entriesChanged();
    update();
}

void NativeMenuPicker::setSelection(const QVariant& selection)
{
    m_selection = selection;
    update();
    emit selectionChanged();
}

void NativeMenuPicker::setDisabled(bool disabled)
{
    if (disabled == m_disabled) return;
    m_disabled = disabled;
    emit disabledChanged();
    if (disabled) close();
    update();
}

void NativeMenuPicker::setMenuImageSize(double size)
{
    if (size == m_menuImageSize) return;
    m_menuImageSize = size;
    emit entriesChanged();
    update();
}

void NativeMenuPicker::setMenuSymbolWeight(const QString& weight)
{
    if (weight == m_menuSymbolWeight) return;
    m_menuSymbolWeight = weight;
    emit entriesChanged();
    update();
}

bool NativeMenuPicker::isOpen() const { return m_menu->isVisible(); }

bool NativeMenuPicker::isSeparator(int index) const
{
    return m_entries.value(index).toMap().value(QStringLiteral("separator")).toBool();
}

std::optional<QVariant> NativeMenuPicker::ordinaryOption(int index) const
{
    if (index < 0 || index >= m_entries.size() || isSeparator(index)) return std::nullopt;
    const QVariantMap entry = m_entries.at(index).toMap();
    if (entry.value(QStringLiteral("isHeader")).toBool()) return std::nullopt;
    return entry.value(QStringLiteral("value"));
}

bool NativeMenuPicker::needsRebuild() const
{
    const QList<QAction*> actions = m_menu->actions();
    if (actions.size() != m_entries.size()) return true;
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->isSeparator() != isSeparator(i)) return true;
    return false;
}

void NativeMenuPicker::rebuild()
{
    ++m_rebuilds;
    for (QAction* action : m_menu->actions()) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        if (isSeparator(i)) m_menu->addSeparator();
        else m_menu->addAction(label(m_entries.at(i).toMap()));
    }
}

void NativeMenuPicker::configure()
{
    const QList<QAction*> actions = m_menu->actions();
    const QFont base = m_menu->font();
    for (int i = 0; i < m_entries.size() && i < actions.size(); ++i) {
        if (isSeparator(i)) continue;
        const QVariantMap entry = m_entries.at(i).toMap();
        QAction* action = actions.at(i);
        const bool header = entry.value(QStringLiteral("isHeader")).toBool();
        action->setText(label(entry));
        action->setData(i);
        action->setEnabled(!header);
        action->setCheckable(true);
        action->setChecked(ControlRules::sameValue(entry.value(QStringLiteral("value")), m_selection));
        QFont font = base;
        font.setWeight(QFont::Normal);
        font.setPointSizeF(header ? 11 : 13);
        action->setFont(font);
        const QString symbol = text(entry, "symbol");
        if (!symbol.isEmpty()) {
            // A name the symbol map does not know leaves the item without an image.
            action->setIcon(SymbolImages::icon(symbol, m_menuImageSize));
        } else {
            action->setIcon(imageIcon(text(entry, "imageUrl")));
        }
    }
}

void NativeMenuPicker::update()
{
    if (needsRebuild()) rebuild();
    configure();
    m_selectedIndex = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (isSeparator(i)) continue;
        if (ControlRules::sameValue(m_entries.at(i).toMap().value(QStringLiteral("value")), m_selection)) {
            m_selectedIndex = i < m_menu->actions().size() ? i : -1;
            break;
        }
    }
}

void NativeMenuPicker::popup(QQuickItem* anchor)
{
    if (m_disabled || m_menu->isVisible()) return;
    QPoint at;
    if (anchor) at = anchor->mapToGlobal(QPointF(0, 0)).toPoint();
    QAction* current = m_selectedIndex >= 0 ? m_menu->actions().value(m_selectedIndex) : nullptr;
    m_menu->winId();
    WindowTags::tag(m_menu.get(), QStringLiteral("menu"));
    // popup(), not exec(): the event loop keeps serving the bus and virtual time.
    m_menu->popup(at, current);
}

void NativeMenuPicker::close()
{
    if (m_menu->isVisible()) m_menu->hide();
}

void NativeMenuPicker::menuWillOpen()
{
    m_initialHoverOption = m_selection;
    g_open = this;
    emit isOpenChanged();
}

void NativeMenuPicker::highlight(QAction* action)
{
    const int tag = action ? action->data().toInt() : -1;
    const auto option = action ? ordinaryOption(tag) : std::nullopt;
    if (!option) {
        emit hovered(QVariant());
        return;
    }
    // The current value's first highlight after opening is where the menu
    // started, not a choice of the user.
    const bool initial = m_initialHoverOption && ControlRules::sameValue(*m_initialHoverOption, *option);
    m_initialHoverOption.reset();
    if (initial) return;
    emit hovered(*option);
}

void NativeMenuPicker::menuDidClose()
{
    m_initialHoverOption.reset();
    if (g_open == this) g_open = nullptr;
    emit hovered(QVariant());
    emit isOpenChanged();
}

void NativeMenuPicker::choose(int index)
{
    // Re-check marks the menu may have flipped on its own.
    configure();
    if (const auto option = ordinaryOption(index)) emit chosen(*option);
}

NativeMenuPicker* NativeMenuPicker::openPicker() { return g_open; }

QJsonObject NativeMenuPicker::openMenuState() const
{
    QJsonArray list;
    const QList<QAction*> actions = m_menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* a = actions.at(i);
        const QVariantMap entry = m_entries.value(i).toMap();
        list.append(QJsonObject{{"title", a->isSeparator() ? QString() : TextFormatting::shownMenuText(a->text())},
                                {"enabled", a->isEnabled()},
                                {"checked", a->isChecked()},
                                {"header", entry.value(QStringLiteral("isHeader")).toBool()},
                                {"separator", a->isSeparator()}});
    }
    return QJsonObject{{"entries", list}};
}

bool NativeMenuPicker::chooseTitled(const QString& title)
{
    for (QAction* a : m_menu->actions()) {
        if (a->isSeparator() || !a->isEnabled() || TextFormatting::shownMenuText(a->text()) != title) continue;
        // As a click: the menu closes, then the action fires.
        close();
        a->trigger();
        return true;
    }
    return false;
}
