#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QQuickItem;

// The drop-down's native menu: one QMenu action per entry, in entry order, the
// position as the action's tag. Entries are maps {separator, value, label,
// symbol, imageUrl, isHeader}; the menu is rebuilt only when the number of
// entries or the separator positions change, otherwise its items are configured
// in place. It opens with the current entry over the control and reports the
// choice (`chosen`) and the option under the pointer (`hovered`, undefined for none).
class NativeMenuPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY disabledChanged)
    Q_PROPERTY(double menuImageSize READ menuImageSize WRITE setMenuImageSize NOTIFY entriesChanged)
    Q_PROPERTY(QString menuSymbolWeight READ menuSymbolWeight WRITE setMenuSymbolWeight NOTIFY entriesChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    // The entry the menu shows as current, −1 for none.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
public:
    explicit NativeMenuPicker(QObject* parent = nullptr);
    ~NativeMenuPicker() override;

    QVariantList entries() const { return m_entries; }
    void setEntries(const QVariantList& entries);
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    double menuImageSize() const { return m_menuImageSize; }
    void setMenuImageSize(double size);
    QString menuSymbolWeight() const { return m_menuSymbolWeight; }
    void setMenuSymbolWeight(const QString& weight);
    bool isOpen() const;
    int selectedIndex() const { return m_selectedIndex; }

    QMenu& menu() const { return *m_menu; }
    int rebuildCount() const { return m_rebuilds; }

    // Opens the menu with the current entry over `anchor` (its top-left when
    // there is none). Never while disabled; never a nested event loop.
    Q_INVOKABLE void popup(QQuickItem* anchor);
    Q_INVOKABLE void close();

    // What the menu does on the user's actions, reachable without a window.
    void menuWillOpen();
    void highlight(QAction* action);
    void menuDidClose();
    Q_INVOKABLE void choose(int index);

    // The open drop-down menu, if any (one at a time).
    static NativeMenuPicker* openPicker();
    QJsonObject openMenuState() const;
    // Activates the enabled entry with that title as a click would; false when there is none.
    bool chooseTitled(const QString& title);

signals:
    void entriesChanged();
    void selectionChanged();
    void disabledChanged();
    void isOpenChanged();
    void chosen(const QVariant& value);
    void hovered(const QVariant& value);

private:
    void update();
    bool needsRebuild() const;
    void rebuild();
    void configure();
    std::optional<QVariant> ordinaryOption(int index) const;
    bool isSeparator(int index) const;

    std::unique_ptr<QMenu> m_menu;
    QVariantList m_entries;
    QVariant m_selection;
    bool m_disabled = false;
    double m_menuImageSize = 16;
    QString m_menuSymbolWeight = QStringLiteral("regular");
    int m_selectedIndex = -1;
    int m_rebuilds = 0;
    std::optional<QVariant> m_initialHoverOption;
};
