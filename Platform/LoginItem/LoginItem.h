#pragma once

#include "Platform/Platform.h"

#include <QString>
#include <QStringList>

#include <memory>

// Starting the application when the user logs in. Natively an XDG autostart
// entry under Paths::autostartDir().
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Both return false (with the reason in *error) when the change failed.
    virtual bool registerItem(QString* error) = 0;
    virtual bool unregisterItem(QString* error) = 0;
    virtual bool isRegistered() const = 0;

    static std::unique_ptr<LoginItem> create(Platform::Mode mode);
};

class SimulatedLoginItem final : public LoginItem {
public:
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    bool isRegistered() const override { return m_registered; }
    void setRefuses(bool refuses) { m_refuses = refuses; }
    QStringList calls;

private:
    bool m_registered = false;
    bool m_refuses = false;
};

class AutostartLoginItem final : public LoginItem {
public:
    // `executable` defaults to this program's own path.
    explicit AutostartLoginItem(QString directory = {}, QString executable = {});
    bool registerItem(QString* error) override;
    bool unregisterItem(QString* error) override;
    bool isRegistered() const override;

    QString entryPath() const;
    // The Exec value for a program path, quoted as desktop entries require.
    static QString execLine(const QString& executable);
    // Whether a program path can be written to an entry that the session's
    // launcher will run; the reason in *error when not.
    static bool isUsableProgramPath(const QString& executable, QString* error);

private:
    QString m_directory;
    QString m_executable;
};
