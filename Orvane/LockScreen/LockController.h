#pragma once

#include "Orvane/App/SpaceManager.h"

#include <QObject>

#include <memory>

class LockPanel;
class Screens;
class WindowSpaces;
struct ScreenInfo;

// The one owner of the lock-screen panel: makes it over the main screen in a
// private space at level 400, moves it when the screens change, takes it down.
class LockController final : public QObject {
    Q_OBJECT
public:
    static constexpr int spaceLevel = 400;

    LockController(Screens& screens, WindowSpaces& spaces, QObject* parent = nullptr);
    ~LockController() override;
    static LockController& shared();

    // A fresh panel over the main screen, replacing any shown; without a main
    // screen nothing changes.
    void show();
    void hide();
    // Sets the panel's frame (or the given window's) to the screen's.
    void reposition(const ScreenInfo& screen, QWindow* window = nullptr);

    LockPanel* panel() const { return m_panel.get(); }
    const SpaceManager& space() const { return m_space; }

private:
    void removeFromSpace(QWindow* window);

    Screens& m_screens;
    SpaceManager m_space;
    std::unique_ptr<LockPanel> m_panel;
};
