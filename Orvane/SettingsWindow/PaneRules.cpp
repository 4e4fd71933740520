#include "Orvane/SettingsWindow/PaneRules.h"

#include "Orvane/SettingsWindow/FocusWaveformOption.h"
#include "Orvane/UI/Controls/DropdownMenuItem.h"

#include "Platform/SystemVersion/SystemVersion.h"

#include <QHash>

namespace {

QList<FocusManager::FocusMode> modesFrom(const QVariant& value)
{
    QList<FocusManager::FocusMode> modes;
    for (const QVariant& entry : value.toList()) {
        const QVariantMap map = entry.toMap();
        FocusManager::FocusMode mode;
        mode.identifier = map.value(QStringLiteral("identifier")).toString();
        mode.symbol = map.value(QStringLiteral("symbol")).toString();
        mode.tintColor = map.value(QStringLiteral("tintColor")).toString();
        const QVariant rawName = map.value(QStringLiteral("rawName"));
        if (rawName.isValid() && !rawName.isNull()) mode.rawName = rawName.toString();
        const QVariant nameKey = map.value(QStringLiteral("nameKey"));
        if (nameKey.isValid() && !nameKey.isNull()) mode.nameKey = nameKey.toString();
        modes.append(mode);
    }
    return modes;
}

std::optional<FocusManager::FocusMode> modeOfToken(const QString& token, const QList<FocusManager::FocusMode>& modes)
{
    const auto identifier = FocusWaveformOption::identifierOfToken(token);
    if (!identifier) return std::nullopt;
    for (const auto& mode : modes)
        if (mode.identifier == *identifier) return mode;
    return std::nullopt;
}

} // namespace

bool PaneRules::isGranted(Permission permission, int status)
{
    switch (permission) {
    case Permission::audioCapture: return status == 2;
    case Permission::calendar:
    case Permission::location: return status == 3;
    }
    return false;
}

PaneRules::NoteForm PaneRules::noteForm(bool granted, bool hasGrantedForm, bool grantedFormSetting)
{
    if (!granted) return NoteForm::missing;
    return hasGrantedForm && grantedFormSetting ? NoteForm::granted : NoteForm::none;
}

PaneRules::CardAction PaneRules::cardAction(bool prompted, int status)
{
    return !prompted && status == 0 ? CardAction::ask : CardAction::openSettings;
}

PaneRules::NoteMember PaneRules::noteMember(Note note)
{
    const QString location = QStringLiteral("location.fill");
    const QString usesLocation = QStringLiteral("settings.permissions.usesLocation");
    switch (note) {
    case Note::nowPlayingAudio:
        return {Permission::audioCapture, QStringLiteral("isShowingAudioPermission"), QStringLiteral("useLiveWaveform"),
                QStringLiteral("waveform.circle.fill"), QStringLiteral("settings.permissions.usesAudioCapture")};
    case Note::lockScreenCalendar:
    case Note::calendarCalendar:
        return {Permission::calendar, QStringLiteral("isShowingCalendarPermission"), {}, {}, {}};
    case Note::lockScreenLocation:
        return {Permission::location, QStringLiteral("isShowingWeatherPermission"),
                QStringLiteral("allowWeatherWidgetWhenLocked"), location, usesLocation};
    case Note::calendarEmptyDayLocation:
        return {Permission::location, QStringLiteral("isShowingEmptyDayWeatherPermission"),
                QStringLiteral("showWeatherOnEmptyDay"), location, usesLocation};
    case Note::calendarTimeToLeaveLocation:
        return {Permission::location, QStringLiteral("isShowingTimeToLeaveWeatherPermission"),
                QStringLiteral("notifyWhenTimeToLeave"), location, usesLocation};
    }
    return {};
}

PaneRules::LocationFlags PaneRules::writeLocationFlag(LocationFlags flags, bool timeToLeave, bool value)
{
    if (value) {
        // Opening one card closes the other first.
        (timeToLeave ? flags.emptyDay : flags.timeToLeave) = false;
    }
    (timeToLeave ? flags.timeToLeave : flags.emptyDay) = value;
    return flags;
}

LocationPermissionTarget PaneRules::calendarLocationTarget(bool timeToLeaveShown)
{
    return timeToLeaveShown ? LocationPermissionTarget::notifyWhenTimeToLeave
                            : LocationPermissionTarget::showWeatherOnEmptyDay;
}

CalendarDisplayMode PaneRules::displayMode(const QVariantMap& modes, const QString& calendarID)
{
    const QVariant stored = modes.value(calendarID);
    if (stored.typeId() != QMetaType::QString) return CalendarDisplayMode::both;
    return enumFromRawValue<CalendarDisplayMode>(stored.toString()).value_or(CalendarDisplayMode::both);
}

QVariantMap PaneRules::withDisplayMode(QVariantMap modes, const QString& calendarID, CalendarDisplayMode mode)
{
    if (mode == CalendarDisplayMode::both) modes.remove(calendarID);
    else modes.insert(calendarID, rawValue(mode));
    return modes;
}

QStringList PaneRules::withIncluded(QStringList excluded, const QString& calendarID, bool included)
{
    excluded.removeAll(calendarID);
    if (!included) excluded.append(calendarID);
    return excluded;
}

QString PaneRules::formatSymbolCacheKey(const QString& name)
{
    // Bold for the lossless mark, medium for the others, as numeric font weights.
    const QString weight = name == QLatin1String("apple.music.lossless") ? QStringLiteral("0.4") : QStringLiteral("0.23");
    return QStringLiteral("%1|13.5|%2|2|true").arg(name, weight);
}

QDateTime PaneRules::previewSunriseDate(const QDateTime& now)
{
    const QDateTime sunrise(now.date(), QTime(6, 20), now.timeZone());
    if (sunrise.isValid()) return sunrise;
    // Skipped by a clock change: the next minute that exists.
    for (int minutes = 1; minutes <= 24 * 60; ++minutes) {
        const QDateTime later(now.date(), QTime(6, 20).addSecs(minutes * 60), now.timeZone());
        if (later.isValid()) return later;
    }
    return now;
}

QString PaneRules::previewSunriseTimeText(const QDateTime& date, const QLocale& locale)
{
    const bool twentyFourHour = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('H'));
    return locale.toString(date.time(), twentyFourHour ? QStringLiteral("HH:mm") : QStringLiteral("h AP"));
}

std::optional<PaneRules::Adjuster> PaneRules::adjuster(const QString& key)
{
    static const QHash<QString, Adjuster> table{
        {QStringLiteral("idleDuration"), {0, 10, 1, 0, QStringLiteral("s")}},
        {QStringLiteral("peekDuration"), {1, 6, 1, 0, QStringLiteral("s")}},
        {QStringLiteral("focusDuration"), {2.5, 6.0, 0.5, 1, QStringLiteral("s")}},
        {QStringLiteral("keepAwake"), {0, 30, 5, 0, QStringLiteral("m")}},
        {QStringLiteral("hideIdleDuration"), {0, 15, 5, 0, QStringLiteral("m")}},
        {QStringLiteral("nowPlayingWidgetOffset"), {-50, 50, 10, 0, QStringLiteral("px")}},
        {QStringLiteral("timeBeforeEvent"), {5, 30, 5, 0, QStringLiteral("m")}},
        {QStringLiteral("timeToLeaveBuffer"), {5, 15, 5, 0, QStringLiteral("m")}},
        {QStringLiteral("timeToLeaveDuration"), {2, 10, 1, 0, QStringLiteral("s")}},
        {QStringLiteral("calendarPeekDuration"), {1, 6, 1, 0, QStringLiteral("s")}},
    };
    const auto it = table.constFind(key);
    if (it == table.constEnd()) return std::nullopt;
    return *it;
}

QUrl PaneRules::feedbackUrl(bool community)
{
    return community ? QUrl(QStringLiteral("https://orvane.app/community"))
                     : QUrl(QStringLiteral("https://orvane.app/faq"));
}

QString PaneRules::displayModeOf(const QVariant& modes, const QString& calendarID) const
{
    return rawValue(displayMode(modes.toMap(), calendarID));
}

QVariantMap PaneRules::settingDisplayMode(const QVariant& modes, const QString& calendarID, const QString& mode) const
{
    return withDisplayMode(modes.toMap(), calendarID,
                           enumFromRawValue<CalendarDisplayMode>(mode).value_or(CalendarDisplayMode::both));
}

QStringList PaneRules::settingIncluded(const QVariant& excluded, const QString& calendarID, bool included) const
{
    return withIncluded(excluded.toStringList(), calendarID, included);
}

QVariantList PaneRules::displayModeMenu() const
{
    return DropdownMenuItem::toList(DropdownMenuItem::grouped(
        {QVariantList{rawValue(CalendarDisplayMode::both)},
         QVariantList{rawValue(CalendarDisplayMode::liveActivity), rawValue(CalendarDisplayMode::expandedView)}}));
}

QString PaneRules::displayModeTitle(const QString& mode) const
{
    switch (enumFromRawValue<CalendarDisplayMode>(mode).value_or(CalendarDisplayMode::both)) {
    case CalendarDisplayMode::liveActivity: return QStringLiteral("Live Activity");
    case CalendarDisplayMode::expandedView: return QStringLiteral("Expanded View");
    case CalendarDisplayMode::both: break;
    }
    return QStringLiteral("Both");
}

QString PaneRules::locationTarget(bool timeToLeaveShown) const
{
    return rawValue(calendarLocationTarget(timeToLeaveShown));
}

QVariantMap PaneRules::adjusterOf(const QString& key) const
{
    const auto found = adjuster(key);
    if (!found) return {};
    return {{QStringLiteral("lower"), found->lower}, {QStringLiteral("upper"), found->upper},
            {QStringLiteral("step"), found->step}, {QStringLiteral("decimalPlaces"), found->decimalPlaces},
            {QStringLiteral("suffix"), found->suffix}};
}

QString PaneRules::sunriseText() const
{
    return previewSunriseTimeText(previewSunriseDate(QDateTime::currentDateTime()), QLocale());
}

QVariantList PaneRules::waveformMenu(const QVariant& modes) const
{
    return DropdownMenuItem::toList(FocusWaveformOption::menu(modesFrom(modes)));
}

QString PaneRules::waveformSelection(const QVariant& stored, const QVariant& modes) const
{
    std::optional<QString> identifier;
    if (stored.isValid() && !stored.isNull()) identifier = stored.toString();
    return FocusWaveformOption::selection(identifier, modesFrom(modes)).token();
}

QString PaneRules::waveformTitle(const QString& token, const QVariant& modes) const
{
    const auto mode = modeOfToken(token, modesFrom(modes));
    return mode ? FocusWaveformOption::of(*mode).title() : FocusWaveformOption::any().title();
}

QString PaneRules::waveformSymbol(const QString& token, const QVariant& modes) const
{
    const auto mode = modeOfToken(token, modesFrom(modes));
    return mode ? mode->symbol : QString();
}

QVariant PaneRules::waveformStored(const QString& token) const
{
    const auto identifier = FocusWaveformOption::identifierOfToken(token);
    return identifier ? QVariant(*identifier) : QVariant();
}

bool PaneRules::isAtLeast(int major) const { return Platform::current().get<SystemVersion>().isAtLeast(major); }
