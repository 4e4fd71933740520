// What the battery, Focus, device and time-to-leave contents are handed, over a
// real controller with the services' readings set by the test.
#include "Orvane/Notch/NotchFixture.h"

#include "Orvane/NotchViews/NotificationContentModel.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Status/ConnectivityManager.h"

#include <QTest>

using Notification = NotchController::Notification;
using VirtualDevice = ConnectivityManager::VirtualDevice;

namespace {
struct SetCalendar final : NotchCalendarSource {
    explicit SetCalendar() : NotchCalendarSource(nullptr) {}
    std::optional<double> travel;
    std::optional<double> timeToTravel() const override { return travel; }
};

struct ContentFixture {
    NotchFixture notch;
    std::unique_ptr<NotchController> controller;
    NotificationContentModel model;
    NotificationContentModel::BatteryReading battery{0.29, false};
    NotificationContentModel::FocusReading focus;
    std::optional<double> deviceBattery;
    SetCalendar calendar;

    explicit ContentFixture(bool housing = true)
    {
        notch.setScreens({housing ? NotchScreens::housing(NotchScreens::builtIn, true, true, 0)
                                  : NotchScreens::plain(NotchScreens::external, true, 0)});
        const QString uuid = housing ? NotchScreens::builtIn : NotchScreens::external;
        controller = std::make_unique<NotchController>(
            uuid, NotchEnvironment{notch.scheduler, notch.screens, notch.settings, notch.neighbours});
        if (const auto s = controller->screen()) controller->updateNotchGeometry(*s);
        model.setBatteryReader([this] { return battery; });
        model.setFocusReader([this] { return focus; });
        model.setDeviceBatteryReader([this] { return deviceBattery; });
        model.setSymbolLookup([](const QString& name) { return name != QLatin1String("no.such.symbol"); });
        model.setCalendarSource(&calendar);
        model.setController(controller.get());
    }
    QVariantMap show(Notification n, const QVariant& device = {})
    {
        controller->setNotificationContext(NotchController::NotificationContext{n, device});
        controller->setNotification(n);
        model.recompute();
        return model.contentMap().value(QString::fromLatin1(NotchController::caseName(n))).toMap();
    }
};
}

class NotificationContentModelTest : public QObject {
    Q_OBJECT
private slots:
    void batteryGlyphFollowsTheNotification()
    {
        ContentFixture f;
        f.battery.isLowPowerModeEnabled = true;
        QVariantMap c = f.show(Notification::isCharging);
        QCOMPARE(c.value("textKey").toString(), "notification.battery.charging");
        QCOMPARE(c.value("isLowPowerMode").toBool(), true);
        QCOMPARE(c.value("level").toDouble(), 0.29);
        QCOMPARE(c.value("threshold").toDouble(), 0.1);
        QCOMPARE(f.show(Notification::isLowBattery).value("isLowPowerMode").toBool(), false);
        f.battery.isLowPowerModeEnabled = false;
        QCOMPARE(f.show(Notification::isLowPowerMode).value("isLowPowerMode").toBool(), true);
        // The settings hide the text and the number.
        f.notch.settings.set(SettingsKeys::hideBatteryLabel, true);
        f.notch.settings.set(SettingsKeys::hideBatteryPercentage, true);
        c = f.show(Notification::isCharging);
        QCOMPARE(c.value("showsText").toBool(), false);
        QCOMPARE(c.value("showPercentage").toBool(), false);
        // Content on its way out keeps its own values.
        f.show(Notification::isFocus);
        QVERIFY(f.model.contentMap().contains("isCharging"));
    }

    void pillMeasures()
    {
        ContentFixture f(false);
        const QVariantMap c = f.show(Notification::isCharging);
        QCOMPARE(c.value("textPadding").toDouble(), 9.5);
        QCOMPARE(c.value("glyphPadding").toDouble(), 8.5);
        QCOMPARE(c.value("symbolReduction").toDouble(), 1.0);
        QCOMPARE(f.show(Notification::isFocus).value("focusLeadingPadding").toDouble(), 6.5);
        QCOMPARE(f.show(Notification::timeToLeave).value("timeToLeaveTrailingPadding").toDouble(), 7.5);
    }

    void focusSides()
    {
        ContentFixture f;
        QVariantMap c = f.show(Notification::isFocus);
        QCOMPARE(c.value("focusSymbol").toString(), "");
        QCOMPARE(c.value("focusText").toString(), "");
        f.focus = {true, QStringLiteral("no.such.symbol"), QStringLiteral("OrvanePurpleColor"), true};
        c = f.show(Notification::isFocus);
        QCOMPARE(c.value("focusSymbol").toString(), "");
        QCOMPARE(c.value("focusText").toString(), "On");
        // The application's own lookup shows a symbol name the map lacks (drawn as the
        // neutral glyph), but not a picture asset's id.
        f.model.setSymbolLookup(nullptr);
        f.focus = {true, QStringLiteral("briefcase.fill"), QStringLiteral("OrvanePurpleColor"), true};
        QCOMPARE(f.show(Notification::isFocus).value("focusSymbol").toString(), "briefcase.fill");
        f.focus = {true, QStringLiteral("711495D10BB643F6BDA3693886C0BCAF"), QStringLiteral("OrvanePurpleColor"), true};
        QCOMPARE(f.show(Notification::isFocus).value("focusSymbol").toString(), "");
        f.focus = {true, QStringLiteral("moon.fill"), QStringLiteral("OrvanePurpleColor"), false};
        c = f.show(Notification::isFocus);
        QCOMPARE(c.value("focusSymbol").toString(), "moon.fill");
        QCOMPARE(c.value("focusText").toString(), "Off");
        QCOMPARE(c.value("focusColor").value<QColor>().alphaF(), 0.6f);
        f.notch.settings.set(SettingsKeys::hideLabel, true);
        QCOMPARE(f.show(Notification::isFocus).value("focusShowsLabel").toBool(), false);
    }

    void deviceDrawsTheCapturedDevice()
    {
        ContentFixture f;
        f.deviceBattery = 0.2;
        const QVariant pro2 = QVariant::fromValue(VirtualDevice::airPodsCase(VirtualDevice::Case::airPodsPro2, std::nullopt));
        QVariantMap c = f.show(Notification::didConnectAirPods, pro2);
        QCOMPARE(c.value("videoName").toString(), "airpods-pro-2");
        QCOMPARE(c.value("tileLeadingPadding").toDouble(), 3.5);
        QCOMPARE(c.value("hasRing").toBool(), true);
        QCOMPARE(c.value("ringColor").value<QColor>(), Palette::shared().color("OrvaneRoseColor"));
        f.deviceBattery = 0.21;
        c = f.show(Notification::isLowAirPodsBattery, pro2);
        QCOMPARE(c.value("ringColor").value<QColor>(), Palette::shared().color("OrvaneGreenColor"));
        // The symbol picture names the device's symbol; speakers have none.
        f.notch.settings.set(SettingsKeys::connectivityModel, ConnectivityModel::symbol);
        c = f.show(Notification::didConnectAirPods, pro2);
        QCOMPARE(c.value("videoName").toString(), "");
        QCOMPARE(c.value("deviceSymbol").toString(), "airpods.pro");
        c = f.show(Notification::didConnectAirPods, QVariant::fromValue(VirtualDevice::plain(VirtualDevice::Case::speakers)));
        QCOMPARE(c.value("deviceSymbol").toString(), "");
        // No reading: no ring.
        f.deviceBattery.reset();
        QCOMPARE(f.show(Notification::didConnectAirPods, pro2).value("hasRing").toBool(), false);
    }

    void timeToLeave()
    {
        ContentFixture f;
        QVariantMap c = f.show(Notification::timeToLeave);
        QCOMPARE(c.value("transportSymbol").toString(), "car.fill");
        QCOMPARE(c.value("travelText").toString(), "");
        f.calendar.travel = 1500;
        f.notch.settings.set(SettingsKeys::defaultTransportType, TransportType::transit);
        c = f.show(Notification::timeToLeave);
        QCOMPARE(c.value("transportSymbol").toString(), "tram.fill");
        QCOMPARE(c.value("travelText").toString(), "25m");
    }
};

QTEST_MAIN(NotificationContentModelTest)
#include "NotificationContentModelTest.moc"
