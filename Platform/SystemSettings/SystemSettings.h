#pragma once

#include "Platform/Platform.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
#include <optional>

// Opens a page of the desktop's own settings program.
class SystemSettings {
public:
    enum class Page { sound, display, accessibility, bluetooth, calendars };

    virtual ~SystemSettings() = default;
    // Whether a settings program for the page is known (nothing is started).
    virtual bool canOpen(Page page) const = 0;
    // Starts the settings program on the page; false when none is known or it cannot start.
    virtual bool open(Page page) = 0;

    static QString pageName(Page page);
    static std::optional<Page> pageNamed(const QString& name);
    static std::unique_ptr<SystemSettings> create(Platform::Mode mode);
};

// The pages asked for, oldest first.
class RecordingSystemSettings final : public SystemSettings {
public:
    bool canOpen(Page) const override { return true; }
    bool open(Page page) override
    {
        opened.append(pageName(page));
        return true;
    }
    QStringList opened;
};

// GNOME, KDE and Xfce, picked by XDG_CURRENT_DESKTOP; started with an argument
// list, never through a shell.
class DesktopSystemSettings final : public SystemSettings {
public:
    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };
    explicit DesktopSystemSettings(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    bool canOpen(Page page) const override;
    bool open(Page page) override;
    // The program for a page on the given desktop, before it is looked up on PATH.
    static std::optional<Command> command(const QString& currentDesktop, Page page);

private:
    std::optional<Command> resolved(Page page) const;
    QProcessEnvironment m_environment;
};
