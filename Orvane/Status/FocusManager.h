#pragma once

#include "Orvane/App/LogStream.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DoNotDisturb;
class LogSource;
class NotchCoordinator;
class Processes;
class QJSEngine;
class QQmlEngine;
class Scheduler;
class SettingsStore;

// Whether a Focus mode is on and which one, read from the Focus daemon's log
// (a live stream, and one stored record to recover the Focus already on at start).
// Where no Focus daemon runs, the desktop's do-not-disturb stands in for it.
// A live change announces itself with the notch's Focus notification.
class FocusManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isFocus READ isFocus NOTIFY isFocusChanged)
    Q_PROPERTY(bool hasBeenFocused READ hasBeenFocused NOTIFY hasBeenFocusedChanged)
    // {identifier, symbol, tintColor, rawName, nameKey} or null.
    Q_PROPERTY(QVariant focusMode READ focusModeValue NOTIFY focusModeChanged)
    Q_PROPERTY(QVariantList focusModes READ focusModesValue NOTIFY focusModesChanged)
public:
    static constexpr const char* daemonProcess = "donotdisturbd";
    static constexpr const char* stateUpdateMessage = "Delivering state update";
    static constexpr const char* activeModeUpdateMessage = "Delivering active mode update";
    static constexpr const char* doNotDisturbIdentifier = "com.apple.donotdisturb.mode.default";
    static constexpr const char* sleepIdentifier = "com.apple.sleep.sleep-mode";
    // Longer messages are cut to this many characters before the patterns look at them.
    static constexpr int longestMessage = 8192;

    // One Focus mode; its identity is its identifier.
    struct FocusMode {
        QString identifier;
        QString symbol;
        QString tintColor;   // a palette colour name
        std::optional<QString> rawName;
        std::optional<QString> nameKey;

        bool operator==(const FocusMode& other) const { return identifier == other.identifier; }
        bool hasSameContents(const FocusMode& other) const
        {
            return identifier == other.identifier && symbol == other.symbol && tintColor == other.tintColor
                && rawName == other.rawName && nameKey == other.nameKey;
        }
        QVariantMap toVariant() const;
    };

    struct ParsedActiveModeUpdate {
        enum class Kind { active, malformed, inactive };
        Kind kind = Kind::inactive;
        QString identifier;
        std::optional<FocusMode> mode;

        static ParsedActiveModeUpdate active(const QString& identifier, std::optional<FocusMode> mode)
        {
            return {Kind::active, identifier, std::move(mode)};
        }
        static ParsedActiveModeUpdate malformed(const QString& identifier) { return {Kind::malformed, identifier, {}}; }
        static ParsedActiveModeUpdate inactive() { return {}; }
    };

    // The sleep sound; the application's are the sound manager's alerts.
    struct AlertSounds {
        std::function<void(const QString& name, const QString& type)> load;
        std::function<void(const QString& name)> play;
        static AlertSounds soundManager();
    };

    struct Services {
        SettingsStore& settings;
        Processes& processes;
        LogSource& logs;
        DoNotDisturb& doNotDisturb;
        Scheduler& scheduler;
        // Asked at each presentation (the notch may come later than the model).
        std::function<NotchCoordinator*()> coordinator;
        std::function<bool()> isLocked;
        AlertSounds sounds;
    };

    explicit FocusManager(Services services, QObject* parent = nullptr);
    ~FocusManager() override;
    static FocusManager& shared();
    static FocusManager* create(QQmlEngine*, QJSEngine*);

    // The modes known in advance, in order, and the daemon's colour names.
    static const QList<FocusMode>& knownFocusModes();
    static const QHash<QString, FocusMode>& knownFocusModesByIdentifier();
    static std::optional<QString> tintColor(const QString& named);
    // Builds the mode a message describes from the known row and the message's
    // symbol, tint name and name; none when it gives nothing to build from.
    static std::optional<FocusMode> resolveMode(const QString& identifier, const std::optional<FocusMode>& known,
                                                const std::optional<QString>& symbol,
                                                const std::optional<QString>& tintName,
                                                const std::optional<QString>& name, bool isStateUpdate);

    bool isFocus() const { return m_isFocus; }
    bool hasBeenFocused() const { return m_hasBeenFocused; }
    const std::optional<FocusMode>& focusMode() const { return m_focusMode; }
    const QList<FocusMode>& focusModes() const { return m_focusModes; }
    std::optional<QString> activeFocusIdentifier() const { return m_activeFocusIdentifier; }
    QVariant focusModeValue() const;
    QVariantList focusModesValue() const;

    bool shouldMonitor() const;
    void updateMonitoring();
    void startMonitoring();
    void stopMonitoring();
    void queryHistoricalFocus(const QList<qint32>& processIDs);
    // Monitoring reads the daemon's log, or follows the desktop's switch in its place.
    bool isReadingLog() const { return bool(m_logTask); }
    bool isFollowingDoNotDisturb() const { return !m_doNotDisturbConnections.isEmpty(); }
    bool isQueryingHistory() const { return bool(m_historicalLogTask); }

    ParsedActiveModeUpdate parseActiveModeUpdate(const QString& message, bool isStateUpdate) const;
    void applyActiveModeUpdate(const ParsedActiveModeUpdate& update, bool isLive);

    void upsertFocusMode(const FocusMode& mode);
    std::optional<FocusMode> focusModeWithIdentifier(const QString& identifier) const;

    Q_INVOKABLE bool isActiveMode(const QVariant& identifier = {}) const;
    bool isActiveMode(const std::optional<QString>& identifier) const;
    bool shouldShowFocusActivity() const;
    void showFocusActivity();
    void focusDidChange(bool suppressed);
    void focusDidEnd();

signals:
    void isFocusChanged();
    void hasBeenFocusedChanged();
    void focusModeChanged();
    void focusModesChanged();

private:
    void handleLiveMessage(const LogMessage& message);
    void followDoNotDisturb();
    void applyDoNotDisturb(bool isLive);
    void setIsFocus(bool value);
    void setHasBeenFocused(bool value);
    void setFocusMode(const std::optional<FocusMode>& mode);
    void setFocusModes(const QList<FocusMode>& modes);
    void presentFocusNotification();

    Services m_services;
    LogStream::StreamPtr m_logTask;
    LogStream::StreamPtr m_historicalLogTask;
    QList<QMetaObject::Connection> m_doNotDisturbConnections;
    bool m_hasReceivedLiveFocusUpdate = false;
    const QRegularExpression m_activeModeIdentifierRegex;
    const QRegularExpression m_validActiveModeIdentifierRegex;
    const QRegularExpression m_nameRegex;
    const QRegularExpression m_symbolRegex;
    const QRegularExpression m_tintColorRegex;
    bool m_isFocus = false;
    std::optional<FocusMode> m_focusMode;
    QList<FocusMode> m_focusModes;
    bool m_hasBeenFocused = false;
    std::optional<QString> m_activeFocusIdentifier;
};
