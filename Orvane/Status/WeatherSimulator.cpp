#include "Orvane/Status/WeatherSimulator.h"

#include "Orvane/Status/WeatherManager.h"
#include "Platform/Location/LocationService.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/WeatherProvider/WeatherProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {
std::optional<QJsonObject> parseObject(const QString& text, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("the argument is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

// A finite number, or the reason it is not one.
std::optional<double> number(const QJsonObject& object, const QString& key, const QString& where, QString* error)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        *error = QStringLiteral("%1%2 must be a number").arg(where, key);
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<QDateTime> time(const QJsonObject& object, const QString& key, const QString& where, QString* error)
{
    const QJsonValue value = object.value(key);
    const QDateTime parsed = value.isString() ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs) : QDateTime();
    if (!parsed.isValid()) {
        *error = QStringLiteral("%1%2 must be an ISO 8601 time").arg(where, key);
        return std::nullopt;
    }
    return parsed;
}

std::optional<SimulatedLocationService::Answer> parseLocation(const QString& text, QString* error)
{
    const auto object = parseObject(text, error);
    if (!object) return std::nullopt;
    SimulatedLocationService::Answer answer;
    if (object->contains(QStringLiteral("silent"))) {
        if (object->value(QStringLiteral("silent")) != QJsonValue(true)) {
            *error = QStringLiteral("silent must be true");
            return std::nullopt;
        }
        answer.kind = SimulatedLocationService::Answer::Kind::silent;
        return answer;
    }
    if (object->contains(QStringLiteral("error"))) {
        const QString kind = object->value(QStringLiteral("error")).toString();
        if (kind != QLatin1String("denied") && kind != QLatin1String("unavailable")) {
            *error = QStringLiteral("error must be \"denied\" or \"unavailable\"");
            return std::nullopt;
        }
        answer.kind = SimulatedLocationService::Answer::Kind::error;
        answer.error = kind == QLatin1String("denied") ? LocationService::Error::denied : LocationService::Error::unavailable;
        return answer;
    }
    const auto latitude = number(*object, QStringLiteral("latitude"), {}, error);
    if (!latitude) return std::nullopt;
    const auto longitude = number(*object, QStringLiteral("longitude"), {}, error);
    if (!longitude) return std::nullopt;
    double altitude = 0;
    if (object->contains(QStringLiteral("altitude"))) {
        const auto given = number(*object, QStringLiteral("altitude"), {}, error);
        if (!given) return std::nullopt;
        altitude = *given;
    }
    const QGeoCoordinate coordinate(*latitude, *longitude, altitude);
    if (!coordinate.isValid()) {
        *error = QStringLiteral("latitude or longitude is out of range");
        return std::nullopt;
    }
    answer.coordinate = coordinate;
    return answer;
}

std::optional<WeatherProvider::Result> parseWeather(const QString& text, QString* error)
{
    const auto object = parseObject(text, error);
    if (!object) return std::nullopt;
    WeatherProvider::Result result;
    if (object->contains(QStringLiteral("error"))) {
        const QJsonValue reason = object->value(QStringLiteral("error"));
        if (!reason.isString()) {
            *error = QStringLiteral("error must be text");
            return std::nullopt;
        }
        result.error = reason.toString();
        return result;
    }
    WeatherProvider::Report report;
    const QJsonValue temperature = object->value(QStringLiteral("temperatureCelsius"));
    if (!temperature.isUndefined() && !temperature.isNull()) {
        const auto value = number(*object, QStringLiteral("temperatureCelsius"), {}, error);
        if (!value) return std::nullopt;
        if (*value < WeatherProvider::lowestTemperatureCelsius || *value > WeatherProvider::highestTemperatureCelsius) {
            *error = QStringLiteral("temperatureCelsius must be within %1...%2")
                         .arg(WeatherProvider::lowestTemperatureCelsius)
                         .arg(WeatherProvider::highestTemperatureCelsius);
            return std::nullopt;
        }
        report.temperatureCelsius = value;
    }
    const QJsonValue condition = object->value(QStringLiteral("condition"));
    if (!condition.isUndefined() && !condition.isNull()) {
        if (!condition.isString()) {
            *error = QStringLiteral("condition must be text");
            return std::nullopt;
        }
        report.condition = condition.toString();
    }
    const QJsonValue hourly = object->value(QStringLiteral("hourly"));
    if (!hourly.isUndefined() && !hourly.isArray()) {
        *error = QStringLiteral("hourly must be an array");
        return std::nullopt;
    }
    const QJsonArray hours = hourly.toArray();
    for (qsizetype i = 0; i < hours.size(); ++i) {
        const QString where = QStringLiteral("hourly[%1].").arg(i);
        if (!hours.at(i).isObject()) {
            *error = QStringLiteral("hourly[%1] must be an object").arg(i);
            return std::nullopt;
        }
        const QJsonObject hour = hours.at(i).toObject();
        const auto at = time(hour, QStringLiteral("time"), where, error);
        if (!at) return std::nullopt;
        const auto chance = number(hour, QStringLiteral("chance"), where, error);
        if (!chance) return std::nullopt;
        if (*chance < 0 || *chance > 1) {
            *error = where + QStringLiteral("chance must be within 0...1");
            return std::nullopt;
        }
        report.hourly.append(WeatherProvider::Hour{*at, *chance});
    }
    const QJsonValue daily = object->value(QStringLiteral("daily"));
    if (!daily.isUndefined() && !daily.isArray()) {
        *error = QStringLiteral("daily must be an array");
        return std::nullopt;
    }
    const QJsonArray days = daily.toArray();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QString where = QStringLiteral("daily[%1].").arg(i);
        if (!days.at(i).isObject()) {
            *error = QStringLiteral("daily[%1] must be an object").arg(i);
            return std::nullopt;
        }
        const QJsonObject day = days.at(i).toObject();
        WeatherProvider::Day entry;
        for (const auto& [key, field] : {std::pair{QStringLiteral("sunrise"), &entry.sunrise},
                                         std::pair{QStringLiteral("sunset"), &entry.sunset}}) {
            const QJsonValue value = day.value(key);
            if (value.isUndefined() || value.isNull()) continue;
            const auto at = time(day, key, where, error);
            if (!at) return std::nullopt;
            *field = at;
        }
        report.daily.append(entry);
    }
    result.report = report;
    return result;
}

QJsonValue optionalValue(const std::optional<int>& value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); }
}

void installWeatherSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(QStringLiteral("SetLocationAuthorization"), QStringLiteral("s"), QString(), {QStringLiteral("status")},
                      [](const QVariantList& args) -> QVariantList {
                          auto* location = simulatedService<SimulatedLocationService, LocationService>("SetLocationAuthorization");
                          if (!location) return {};
                          const auto status = LocationService::statusFromName(args.value(0).toString());
                          if (!status) {
                              SimulatorControl::fail(QStringLiteral("status: not a location authorisation status"));
                              return {};
                          }
                          location->setAuthorizationStatus(*status);
                          return {};
                      });
    control.addMethod(QStringLiteral("SetLocation"), QStringLiteral("s"), QString(), {QStringLiteral("location")},
                      [](const QVariantList& args) -> QVariantList {
                          auto* location = simulatedService<SimulatedLocationService, LocationService>("SetLocation");
                          if (!location) return {};
                          QString error;
                          const auto answer = parseLocation(args.value(0).toString(), &error);
                          if (!answer) {
                              SimulatorControl::fail(error);
                              return {};
                          }
                          location->setAnswer(*answer);
                          return {};
                      });
    control.addMethod(QStringLiteral("SetWeather"), QStringLiteral("s"), QString(), {QStringLiteral("weather")},
                      [](const QVariantList& args) -> QVariantList {
                          auto* provider = simulatedService<SimulatedWeatherProvider, WeatherProvider>("SetWeather");
                          if (!provider) return {};
                          QString error;
                          const auto answer = parseWeather(args.value(0).toString(), &error);
                          if (!answer) {
                              SimulatorControl::fail(error);
                              return {};
                          }
                          provider->setAnswer(*answer);
                          return {};
                      });
    control.addMethod(QStringLiteral("RefreshWeather"), QStringLiteral("b"), QString(), {QStringLiteral("forCalendar")},
                      [](const QVariantList& args) -> QVariantList {
                          WeatherManager::shared().refreshWeather(args.value(0).toBool());
                          return {};
                      });
    control.addStateProvider(QStringLiteral("weather"), [] {
        const WeatherManager& weather = WeatherManager::shared();
        const auto symbol = weather.conditionSymbol();
        const auto sun = weather.nextSunEvent();
        const auto& current = weather.weather();
        return QJsonValue(QJsonObject{
            {"authorizationStatus", LocationService::statusName(weather.authorizationStatus())},
            {"hasWeather", weather.hasWeather()},
            {"temperature", optionalValue(weather.temperatureValue())},
            {"condition", current && current->condition ? QJsonValue(*current->condition) : QJsonValue(QJsonValue::Null)},
            {"conditionSymbol", symbol ? QJsonValue(*symbol) : QJsonValue(QJsonValue::Null)},
            {"precipitationChance", optionalValue(weather.precipitationChance())},
            {"isRaining", weather.isRaining()},
            {"nextSunEvent", sun ? QJsonValue(QJsonObject{{"type", SunTypes::rawValue(sun->type)},
                                                          {"time", sun->time.toString(Qt::ISODate)}})
                                 : QJsonValue(QJsonValue::Null)},
            {"fetches", weather.fetches()},
        });
    });
}
