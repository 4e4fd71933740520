#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class AudioManager;
class CalendarManager;
class CalendarStore;
class MediaManager;
class QJSEngine;
class QQmlEngine;
class SystemSettings;
class UpdateManager;
class UrlOpener;
class WeatherManager;

// What the feature panes read of the services and the few calls they make to
// them: permission statuses and requests, the calendar list, the media source,
// the update state and the feedback links. QML sees it as PaneServices.
class PaneServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Audio capture: 0 not determined, 1 denied, 2 authorized.
    Q_PROPERTY(int audioStatus READ audioStatus NOTIFY audioStatusChanged)
    // Calendar and location: the system's values, 3 granted.
    Q_PROPERTY(int calendarStatus READ calendarStatus NOTIFY calendarStatusChanged)
    Q_PROPERTY(int locationStatus READ locationStatus NOTIFY locationStatusChanged)
    // Today's day of the month, as the calendar model writes it.
    Q_PROPERTY(QString dayNumber READ dayNumber NOTIFY dayNumberChanged)
    // {id, title, color, isBirthday, isSubscription}, in the calendar service's order.
    Q_PROPERTY(QVariantList calendars READ calendars NOTIFY calendarsChanged)
    Q_PROPERTY(bool canOpenCalendarSettings READ canOpenCalendarSettings CONSTANT)
    Q_PROPERTY(QObject* updates READ updates CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString appVersionWithBuild READ appVersionWithBuild CONSTANT)
public:
    struct Services {
        AudioManager& audio;
        CalendarManager& calendar;
        CalendarStore& calendarStore;
        WeatherManager& weather;
        MediaManager& media;
        UpdateManager& updates;
        SystemSettings& systemSettings;
        UrlOpener& urls;
    };
    explicit PaneServices(const Services& services, QObject* parent = nullptr);
    static PaneServices& shared();
    static PaneServices* create(QQmlEngine*, QJSEngine*);

    int audioStatus() const;
    int calendarStatus() const;
    int locationStatus() const;
    QString dayNumber() const;
    QVariantList calendars() const { return m_calendars; }
    bool canOpenCalendarSettings() const;
    QObject* updates() const;
    QString appName() const;
    QString appVersion() const;
    QString appVersionWithBuild() const;

    Q_INVOKABLE void requestAudioPermission();
    Q_INVOKABLE void openAudioSettings();
    Q_INVOKABLE void requestCalendarAccess();
    Q_INVOKABLE bool openCalendarSettings();
    // `target` is a LocationPermissionTarget raw value; anything else is refused.
    Q_INVOKABLE void requestLocation(const QString& target);
    Q_INVOKABLE void openLocationSettings(const QString& target);
    Q_INVOKABLE void refreshNowPlaying();
    Q_INVOKABLE void openFeedback(bool community);

    // Reads the calendar list again (the store changed, or access did).
    void reloadCalendars();

signals:
    void audioStatusChanged();
    void calendarStatusChanged();
    void locationStatusChanged();
    void dayNumberChanged();
    void calendarsChanged();

private:
    Services m_s;
    QVariantList m_calendars;
};
