#pragma once

#include "Orvane/Settings/DisplayMenuOption.h"
#include "Runtime/Observable.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The few services the settings panes call directly: the accessibility and
// Bluetooth gates, the desktop's settings pages, the notch's adjustment
// preview and its tick, the alert sounds of the preview buttons, which
// settings this platform can honour, and the display picker's rules.
class SettingsPaneServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool bluetoothAuthorized READ bluetoothAuthorized NOTIFY bluetoothAuthorizedChanged)
    Q_PROPERTY(int screensRevision READ screensRevision NOTIFY screensChanged)
public:
    explicit SettingsPaneServices(QObject* parent = nullptr);
    static SettingsPaneServices& shared();
    static SettingsPaneServices* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString appName() const;
    // Asked once by each pane when it is made; the answer is not followed.
    Q_INVOKABLE bool isAccessibilityTrusted() const;
    Q_INVOKABLE void requestAccessibilityPermission();
    // Pages: "accessibility", "bluetooth", "calendars", "sound", "display".
    Q_INVOKABLE bool canOpenSystemSettings(const QString& page) const;
    Q_INVOKABLE bool openSystemSettings(const QString& page);
    bool bluetoothAuthorized() const { return m_bluetoothAuthorized.value(); }

    // Settings the platform cannot honour: the reason key, or "" when it can.
    Q_INVOKABLE QString unavailableReason(const QString& key) const;

    Q_INVOKABLE void updateAdjustmentPreview(bool isEditing, bool isWidth);
    Q_INVOKABLE void playAdjustmentSound();
    Q_INVOKABLE void loadAlertSound(const QString& name, const QString& type);
    Q_INVOKABLE void playAlertSound(const QString& name);

    // The display picker: the shown option (a menu entry or the fallback), and
    // whether the chosen specific display is missing from `sections`.
    Q_INVOKABLE QVariantMap selectedDisplayOption(const QVariantList& sections, const QVariant& dependsOn = {}) const;
    Q_INVOKABLE bool isSelectedDisplayMissing(const QVariantList& sections, const QVariant& dependsOn = {}) const;

    static DisplayMenuOption selectedDisplayOption(DisplayType stored, const std::optional<QString>& uuid,
                                                   const QString& name, const QString& symbol,
                                                   const QList<DisplayMenuOption>& options);
    static bool isSelectedDisplayMissing(DisplayType stored, const std::optional<QString>& uuid,
                                         const QList<DisplayMenuOption>& options);

    // Where the adjustment preview goes: a start to the notched controller
    // (made if needed); an end to every adjusting controller, else to the
    // notched one if there is one, none being made.
    template <class Controller>
    static void routeAdjustmentPreview(bool isEditing, bool isWidth,
                                       const std::function<QList<Controller*>(bool create)>& controllers,
                                       const std::function<Controller*(bool create)>& notched)
    {
        if (isEditing) {
            if (Controller* c = notched(true)) c->showAdjustmentPreview(true, isWidth);
            return;
        }
        bool any = false;
        for (Controller* c : controllers(false)) {
            if (!c->isAdjusting()) continue;
            any = true;
            c->showAdjustmentPreview(false, isWidth);
        }
        if (any) return;
        if (Controller* c = notched(false)) c->showAdjustmentPreview(false, isWidth);
    }

signals:
    void bluetoothAuthorizedChanged();
    void screensChanged();

private:
    int screensRevision() const { return m_screensRevision; }
    void refreshBluetooth();

    int m_screensRevision = 0;
    Observable<bool> m_bluetoothAuthorized{this, &SettingsPaneServices::bluetoothAuthorizedChanged, false};
};
