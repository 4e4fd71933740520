#pragma once

#include "Platform/Platform.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Travel-time estimates from the current location to a coordinate. Linux has no
// directions service: natively every estimate fails at once.
class Directions {
public:
    enum class Transport { automobile = 1, walking = 2, transit = 4 };
    // Seconds of expected travel, or none when no estimate could be made.
    using Completion = std::function<void(std::optional<double> seconds)>;

    virtual ~Directions() = default;
    static std::unique_ptr<Directions> create(Platform::Mode mode);

    // `done` runs later on the main thread, never inside the call.
    virtual void estimateTravelTime(double latitude, double longitude, Transport transport, Completion done) = 0;
};

class UnavailableDirections final : public Directions {
public:
    void estimateTravelTime(double latitude, double longitude, Transport transport, Completion done) override;
};

// Answers what the simulator set last: a number of seconds or a failure.
class SimulatedDirections final : public Directions {
public:
    void estimateTravelTime(double latitude, double longitude, Transport transport, Completion done) override;
    void setAnswer(std::optional<double> seconds) { m_answer = seconds; }
    // `{"seconds":n}` or `{"error":"noRoute"}`; false with `error` naming the field.
    bool setAnswerFromJson(const QByteArray& json, QString* error);
    int requestCount() const { return m_requests; }

private:
    std::optional<double> m_answer;
    int m_requests = 0;
};
