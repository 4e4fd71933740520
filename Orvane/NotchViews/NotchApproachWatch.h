#pragma once

#include "Orvane/Notch/NotchController.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class Scheduler;

// Tells once, on a later turn, that the pointer has come near a notch: into the
// area its opened form covers, widened by a margin. A pointer on its way to a
// click passes there first, so work that only an opening needs can be done then
// rather than at start. It follows pointer motion over other applications'
// windows and over ours until it has told, and nothing else.
class NotchApproachWatch final : public QObject {
    Q_OBJECT
public:
    NotchApproachWatch(NotchController& controller, Scheduler& scheduler, std::function<void()> approached,
                       QObject* parent = nullptr);
    ~NotchApproachWatch() override;

    // The area, in model coordinates; null while the notch has no screen.
    static QRectF region(const NotchController& controller);
    // How far beyond the opened notch the pointer counts as near, in points.
    static constexpr double margin = 60;

private:
    void moved(const QPointF& location);
    void stopWatching();

    QPointer<NotchController> m_controller;
    Scheduler& m_scheduler;
    std::function<void()> m_approached;
    std::optional<quint64> m_global;
    std::optional<quint64> m_local;
    bool m_told = false;
};
