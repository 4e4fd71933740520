#include "Platform/Directions/Directions.h"

#include "Runtime/Scheduler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

std::unique_ptr<Directions> Directions::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedDirections>();
    return std::make_unique<UnavailableDirections>();
}

void UnavailableDirections::estimateTravelTime(double, double, Transport, Completion done)
{
    Scheduler::main().post([done = std::move(done)] { done(std::nullopt); });
}

void SimulatedDirections::estimateTravelTime(double, double, Transport, Completion done)
{
    ++m_requests;
    Scheduler::main().post([done = std::move(done), answer = m_answer] { done(answer); });
}

bool SimulatedDirections::setAnswerFromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error) *error = QStringLiteral("the travel time must be a JSON object");
        return false;
    }
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("seconds"))) {
        const QJsonValue seconds = object.value(QStringLiteral("seconds"));
        if (!seconds.isDouble() || !std::isfinite(seconds.toDouble()) || seconds.toDouble() < 0) {
            if (error) *error = QStringLiteral("seconds: not a number of seconds");
            return false;
        }
        m_answer = seconds.toDouble();
        return true;
    }
    if (object.value(QStringLiteral("error")).isString()) {
        m_answer = std::nullopt;
        return true;
    }
    if (error) *error = QStringLiteral("seconds: missing (or give error)");
    return false;
}
