#pragma once

#include "Orvane/Notch/NotchController.h"
#include "Orvane/NotchViews/NotchCalendarSource.h"
#include "Runtime/Observable.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The state behind the battery, Focus, connected-device and time-to-leave
// contents of one notch's notifications: it reads the battery, the Focus mode,
// the connected device's battery and the travel time (each only while its
// notification shows), and hands the columns the numbers and names they draw.
class NotificationContentModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The shown notification's contents, by name (see recompute).
    Q_PROPERTY(QVariantMap content READ contentMap NOTIFY contentChanged)
public:
    struct BatteryReading {
        double level = 1;
        bool isLowPowerModeEnabled = false;
    };
    struct FocusReading {
        bool hasMode = false;
        QString symbol;
        QString tintColor;   // a palette colour name
        bool isFocus = false;
    };

    explicit NotificationContentModel(QObject* parent = nullptr);

    // Collaborators (the defaults are the application's shared services).
    void setBatteryReader(std::function<BatteryReading()> read) { m_readBattery = std::move(read); }
    void setFocusReader(std::function<FocusReading()> read) { m_readFocus = std::move(read); }
    void setDeviceBatteryReader(std::function<std::optional<double>()> read) { m_readDeviceBattery = std::move(read); }
    void setCalendarSource(NotchCalendarSource* calendar);
    // Whether the symbol table draws a name (the application's table unless set).
    void setSymbolLookup(std::function<bool(const QString&)> has) { m_hasSymbol = std::move(has); }

    NotchController* controller() const { return m_controller; }
    void setController(NotchController* controller);
    QVariantMap contentMap() const { return m_content.value(); }

public slots:
    void recompute();

signals:
    void controllerChanged();
    void contentChanged();

private:
    BatteryReading readBattery();
    FocusReading readFocus();
    std::optional<double> readDeviceBattery();
    NotchCalendarSource& calendarSource();
    bool hasSymbol(const QString& name) const;
    bool usesNotchMetrics() const;
    bool hasCameraHousing() const;

    QVariantMap batteryContent(const QString& notification, bool uses);
    QVariantMap focusContent(bool uses);
    QVariantMap deviceContent(bool uses);
    QVariantMap timeToLeaveContent(bool uses);

    QPointer<NotchController> m_controller;
    QList<QMetaObject::Connection> m_connections;
    Observable<QVariantMap> m_content{this, &NotificationContentModel::contentChanged};

    std::function<BatteryReading()> m_readBattery;
    std::function<FocusReading()> m_readFocus;
    std::function<std::optional<double>()> m_readDeviceBattery;
    std::function<bool(const QString&)> m_hasSymbol;
    QPointer<NotchCalendarSource> m_calendarSource;
    QMetaObject::Connection m_calendarConnection;
    bool m_joinedBattery = false;
    bool m_joinedFocus = false;
    bool m_joinedConnectivity = false;
};
