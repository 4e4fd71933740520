#include "Orvane/LockScreen/LockScreenWidgetContent.h"

#include "Orvane/Settings/TextFormatting.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace LockScreenWidgetContent {

bool batteryShown(const LockViewInputs& in)
{
    return in.allowBattery && in.remainingTime && *in.remainingTime >= 1;
}

bool connectivityShown(const LockViewInputs& in)
{
    return in.allowConnectivity && in.isAirPods;
}

bool focusShown(const LockViewInputs& in)
{
    return in.allowFocus && in.isFocus;
}

bool calendarShown(const LockViewInputs& in)
{
    return in.eventStart.has_value() && in.allowCalendar;
}

bool weatherShown(const LockViewInputs& in)
{
    return in.allowWeather && in.weatherAuthorization == 3 && in.hasWeather;
}

bool shown(LockScreenWidgetType kind, const LockViewInputs& in)
{
    switch (kind) {
    case LockScreenWidgetType::battery: return batteryShown(in);
    case LockScreenWidgetType::connectivity: return connectivityShown(in);
    case LockScreenWidgetType::focus: return focusShown(in);
    case LockScreenWidgetType::calendar: return calendarShown(in);
    case LockScreenWidgetType::weather: return weatherShown(in);
    }
    return false;
}

int percent(double level)
{
    // std::lround takes halves away from zero: 0.125 reads 13.
    return std::isfinite(level) ? int(std::lround(level * 100)) : 0;
}

QString focusName(const std::optional<FocusManager::FocusMode>& mode)
{
    if (!mode) return {};
    if (mode->rawName) return *mode->rawName;
    if (mode->nameKey) return qtTrId(mode->nameKey->toUtf8().constData());
    return {};
}

QString timeText(const QDateTime& time)
{
    // Hours and minutes as the locale writes them; some locales' short form carries seconds.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return locale.toString(time.toLocalTime().time(), format.trimmed());
}

QVariantMap battery(const LockViewInputs& in)
{
    if (!batteryShown(in)) return {{"shown", false}};
    const bool charging = in.isCharging.value_or(false);
    return {
        {"shown", true},
        {"charging", charging},
        {"symbol", charging ? QStringLiteral("bolt.fill") : in.deviceSymbol},
        {"symbolSize", charging ? 15.0 : 16.0},
        {"minutes", *in.remainingTime},
        {"text", TextFormatting::minutesDuration(*in.remainingTime)},
    };
}

QVariantMap connectivity(const LockViewInputs& in)
{
    if (!connectivityShown(in)) return {{"shown", false}};
    QVariantMap map{{"shown", true}, {"symbol", in.stateSymbolName}, {"hasLevel", false}};
    if (in.headphoneBatteryLevel) {
        map["hasLevel"] = true;
        map["level"] = percent(*in.headphoneBatteryLevel);
        // The digits roll when the level itself changes.
        map["levelKey"] = *in.headphoneBatteryLevel;
    }
    return map;
}

QVariantMap focus(const LockViewInputs& in)
{
    if (!focusShown(in)) return {{"shown", false}};
    // Without a mode the widget stands as its padded, empty frame.
    if (!in.focusMode) return {{"shown", true}, {"identity", QString()}, {"symbol", QString()}, {"name", QString()},
                               {"hasContent", false}};
    return {{"shown", true}, {"identity", in.focusMode->identifier}, {"symbol", in.focusMode->symbol},
            {"name", focusName(in.focusMode)}, {"hasContent", true}};
}

QVariantMap calendar(const LockViewInputs& in)
{
    if (!calendarShown(in)) return {{"shown", false}};
    return {{"shown", true},
            {"time", timeText(*in.eventStart)},
            {"startKey", in.eventStart->toSecsSinceEpoch()},
            {"title", in.eventShortTitle}};
}

QVariantMap weather(const LockViewInputs& in)
{
    if (!weatherShown(in)) return {{"shown", false}};
    QVariantMap map{{"shown", true}, {"content", QString()}};
    switch (in.weatherStyle) {
    case WeatherStyle::conditions:
        if (in.conditionSymbol && in.temperature) {
            map["content"] = QStringLiteral("conditions");
            map["symbol"] = *in.conditionSymbol;
            map["value"] = *in.temperature;
            map["unit"] = QStringLiteral("\u00B0");
        }
        break;
    case WeatherStyle::sun:
        if (in.nextSunEvent) {
            map["content"] = QStringLiteral("sun");
            map["symbol"] = in.nextSunEvent->type == SunType::sunset ? QStringLiteral("sunset.fill")
                                                                     : QStringLiteral("sunrise.fill");
            map["text"] = timeText(in.nextSunEvent->time);
            map["timeKey"] = in.nextSunEvent->time.toSecsSinceEpoch();
        }
        break;
    case WeatherStyle::precipitation:
        map["rainKey"] = QString(QString::number(in.isRaining) + QLatin1Char('|') + in.weatherCondition.value_or(QString()));
        if (in.isRaining) {
            if (in.rainLine) {
                map["content"] = QStringLiteral("rain");
                map["symbol"] = in.rainLine->symbol;
                map["text"] = in.rainLine->text;
            }
        } else if (in.precipitationChance) {
            map["content"] = QStringLiteral("chance");
            map["symbol"] = QStringLiteral("umbrella.fill");
            map["value"] = *in.precipitationChance;
            map["unit"] = QStringLiteral("%");
        }
        break;
    }
    return map;
}

}   // namespace LockScreenWidgetContent
