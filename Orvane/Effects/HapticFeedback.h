#pragma once

#include "Platform/Haptics/HapticPerformer.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class Scheduler;

// One short tap of the trackpad's actuator when a gesture or a control crosses a
// step. A debounce window turns a burst of crossings into one tap.
class HapticFeedback final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class Pattern { generic, alignment, levelChange };
    Q_ENUM(Pattern)

    HapticFeedback(HapticPerformer& performer, Scheduler& scheduler, QObject* parent = nullptr);
    ~HapticFeedback() override;

    // The process's instance: the one a test installed, else one over the
    // platform's performer and the main scheduler. setShared(nullptr) goes back.
    static HapticFeedback& shared();
    static void setShared(HapticFeedback* instance);
    static HapticFeedback* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Performs one tap now. Debounced calls inside the window of the last
    // debounced tap perform nothing and answer false; the window is not extended.
    Q_INVOKABLE bool perform(HapticFeedback::Pattern pattern = Pattern::levelChange, bool debounced = true,
                             double interval = 0.1);

    bool hasRecentlyTriggeredHaptic() const { return m_hasRecentlyTriggeredHaptic; }

private:
    HapticFeedback();   // the default shared instance
    HapticPerformer& performer() const;
    Scheduler& scheduler() const;

    // Null in the default shared instance: the platform's performer and the main
    // scheduler are looked up at each use, so a platform replaced later is followed.
    HapticPerformer* m_performer = nullptr;
    Scheduler* m_scheduler = nullptr;
    bool m_hasRecentlyTriggeredHaptic = false;
    TaskHandle m_debounceResetTask;
};
