#pragma once

#include "Platform/MediaKeys/KeyEvent.h"
#include "Platform/Platform.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

// A key with a modifier set that the key path wants kept from the rest of the
// desktop while the key is down.
struct KeyCombination {
    KeyEvent::Kind kind = KeyEvent::Kind::auxiliary;
    int code = 0;
    KeyModifiers modifiers;
    bool operator==(const KeyCombination&) const = default;
};

// Where the volume, mute and brightness keys come from. The source hands each
// event to the key path, which answers whether it swallowed it.
class KeySource : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const KeyEvent&)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Starts delivering events; false when the source cannot run (nothing is kept).
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The combinations to consume from now on; the rest are only observed.
    virtual void setGrabs(const QList<KeyCombination>& combinations) { m_grabs = combinations; }
    const QList<KeyCombination>& grabs() const { return m_grabs; }

    static std::unique_ptr<KeySource> create(Platform::Mode mode);

protected:
    bool deliver(const KeyEvent& event) { return m_handler ? m_handler(event) : false; }

private:
    Handler m_handler;
    QList<KeyCombination> m_grabs;
};

// Events come from the simulator or a test, as a keyboard sends them.
class SimulatedKeySource final : public KeySource {
    Q_OBJECT
public:
    bool start() override
    {
        m_running = true;
        return true;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    // The key path's answer; an event while stopped reaches the desktop untouched.
    bool send(const KeyEvent& event) { return m_running && deliver(event); }

private:
    bool m_running = false;
};
