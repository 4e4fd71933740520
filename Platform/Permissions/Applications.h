#pragma once

#include "Platform/Platform.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Installed applications and the default web browser. Natively an
// application's bundle identifier is its desktop-entry id ("org.mozilla.firefox"
// for org.mozilla.firefox.desktop), found in the XDG application folders.
class Applications {
public:
    virtual ~Applications() = default;
    // Where the application lives (its executable); none when unknown.
    virtual std::optional<QString> applicationPath(const QString& bundleIdentifier) const = 0;
    virtual std::optional<QString> defaultBrowserBundleIdentifier() const { return defaultHandler(QStringLiteral("http")); }
    // The application that opens links of the scheme.
    virtual std::optional<QString> defaultHandler(const QString& scheme) const = 0;
    // Starts the application; false when it cannot be found.
    virtual bool launch(const QString& bundleIdentifier) = 0;
    // Brings this application's windows forward.
    virtual void activateSelf() = 0;

    static std::unique_ptr<Applications> create(Platform::Mode mode);
};

class SimulatedApplications final : public Applications {
public:
    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;
    std::optional<QString> defaultHandler(const QString& scheme) const override;
    bool launch(const QString& bundleIdentifier) override;
    void activateSelf() override { ++m_activations; }

    void install(const QString& bundleIdentifier, const QString& path) { m_installed.insert(bundleIdentifier, path); }
    void uninstall(const QString& bundleIdentifier) { m_installed.remove(bundleIdentifier); }
    void setDefaultBrowser(std::optional<QString> bundleIdentifier) { setDefaultHandler("http", bundleIdentifier); }
    void setDefaultHandler(const QString& scheme, std::optional<QString> bundleIdentifier);
    int activations() const { return m_activations; }
    QStringList launched;

private:
    QHash<QString, QString> m_installed;
    QHash<QString, QString> m_handlers;
    int m_activations = 0;
};

class XdgApplications final : public Applications {
public:
    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;
    std::optional<QString> defaultHandler(const QString& scheme) const override;
    bool launch(const QString& bundleIdentifier) override;
    void activateSelf() override;
};
