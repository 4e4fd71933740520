#pragma once

#include "Orvane/Settings/SettingsEnums.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The rules of the feature panes (Now Playing, Focus, Lock Screen, Calendar,
// About), kept out of the views so they can be checked one case at a time.
// QML reaches them as the singleton PaneRules.
class PaneRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Permissions.
    enum class Permission { audioCapture, calendar, location };
    Q_ENUM(Permission)
    // What stands in a feature row's accessory place.
    enum class NoteForm { none, missing, granted };
    Q_ENUM(NoteForm)
    enum class CardAction { ask, openSettings };
    Q_ENUM(CardAction)

    // The managers' statuses: audio 0 not determined, 1 denied, 2 authorized;
    // calendar and location the system's values, 0 not determined, 3 granted.
    static bool isGranted(Permission permission, int status);
    // A gated switch shows its setting only with the permission, and stores only then.
    static bool gatedValue(bool stored, bool granted) { return granted && stored; }
    static bool storesGatedWrite(bool granted) { return granted; }
    // Missing: the raised hand; granted with a granted form whose setting is on: the
    // information icon; otherwise nothing.
    static NoteForm noteForm(bool granted, bool hasGrantedForm, bool grantedFormSetting);
    // A card asks only while the system has not decided and nobody asked yet;
    // otherwise it opens the settings page, so its button always does something.
    static CardAction cardAction(bool prompted, int status);

    // One note of the panes: its permission, the setting of its granted form
    // (empty: none), and the granted form's symbol and description.
    struct NoteMember {
        Permission permission;
        QString presentationFlag;
        QString grantedSetting;
        QString grantedSymbol;
        QString grantedDescription;
    };
    enum class Note { nowPlayingAudio, lockScreenCalendar, lockScreenLocation, calendarCalendar,
                      calendarEmptyDayLocation, calendarTimeToLeaveLocation };
    Q_ENUM(Note)
    static NoteMember noteMember(Note note);

    // The Calendar pane's two location cards: at most one open.
    struct LocationFlags {
        bool emptyDay = false;
        bool timeToLeave = false;
        bool operator==(const LocationFlags&) const = default;
    };
    static LocationFlags writeLocationFlag(LocationFlags flags, bool timeToLeave, bool value);
    static LocationPermissionTarget calendarLocationTarget(bool timeToLeaveShown);

    // Calendar display modes: `both` is never stored; anything unknown reads as `both`.
    static CalendarDisplayMode displayMode(const QVariantMap& modes, const QString& calendarID);
    static QVariantMap withDisplayMode(QVariantMap modes, const QString& calendarID, CalendarDisplayMode mode);
    // The excluded set after a calendar's checkbox is set (no duplicates).
    static QStringList withIncluded(QStringList excluded, const QString& calendarID, bool included);

    // The cache key of a format symbol: name|13.5|weight|2|true.
    static QString formatSymbolCacheKey(const QString& name);

    // Today at 06:20 in the zone (the next existing time when it is skipped).
    static QDateTime previewSunriseDate(const QDateTime& now);
    // 06:20 where the locale's short time format is a 24-hour one ("H"), else "6 AM".
    static QString previewSunriseTimeText(const QDateTime& date, const QLocale& locale);

    // The numeric rows of the panes, by setting.
    struct Adjuster {
        double lower = 0;
        double upper = 0;
        double step = 1;
        int decimalPlaces = 0;
        QString suffix;
    };
    static std::optional<Adjuster> adjuster(const QString& key);

    // The two feedback addresses of the About pane, in one place.
    static QUrl feedbackUrl(bool community);

    // For QML.
    // Whether the running system is at least this major version (read at each call).
    Q_INVOKABLE bool isAtLeast(int major) const;
    Q_INVOKABLE bool granted(int permission, int status) const { return isGranted(Permission(permission), status); }
    Q_INVOKABLE int note(bool granted, bool hasGrantedForm, bool grantedFormSetting) const
    {
        return int(noteForm(granted, hasGrantedForm, grantedFormSetting));
    }
    Q_INVOKABLE int action(bool prompted, int status) const { return int(cardAction(prompted, status)); }
    Q_INVOKABLE QString displayModeOf(const QVariant& modes, const QString& calendarID) const;
    Q_INVOKABLE QVariantMap settingDisplayMode(const QVariant& modes, const QString& calendarID, const QString& mode) const;
    Q_INVOKABLE QStringList settingIncluded(const QVariant& excluded, const QString& calendarID, bool included) const;
    Q_INVOKABLE QVariantList displayModeMenu() const;
    Q_INVOKABLE QString displayModeTitle(const QString& mode) const;
    Q_INVOKABLE QString locationTarget(bool timeToLeaveShown) const;
    Q_INVOKABLE QVariantMap adjusterOf(const QString& key) const;
    Q_INVOKABLE QString sunriseText() const;
    Q_INVOKABLE QString formatKey(const QString& name) const { return formatSymbolCacheKey(name); }

    // The Focus pane's mode picker; `modes` is FocusManager.focusModes (so bindings follow it).
    Q_INVOKABLE QVariantList waveformMenu(const QVariant& modes) const;
    Q_INVOKABLE QString waveformSelection(const QVariant& stored, const QVariant& modes) const;
    Q_INVOKABLE QString waveformTitle(const QString& token, const QVariant& modes) const;
    Q_INVOKABLE QString waveformSymbol(const QString& token, const QVariant& modes) const;
    // What the setting stores for a chosen option: null for `any`.
    Q_INVOKABLE QVariant waveformStored(const QString& token) const;
};
