#include "Orvane/LockScreen/LockSimulator.h"

#include "Orvane/LockScreen/LockManager.h"
#include "Platform/LoginWindow/LoginWindow.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
std::optional<QJsonDocument> parseJson(const QString& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the argument is not JSON: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    return document;
}

// An optional text field: absent leaves *out as it is.
bool readText(const QJsonObject& object, const char* field, QString* out, const QString& where, QString* error)
{
    const QJsonValue value = object.value(QLatin1String(field));
    if (value.isUndefined()) return true;
    if (!value.isString()) {
        *error = QStringLiteral("%1%2 must be text").arg(where, QLatin1String(field));
        return false;
    }
    *out = value.toString();
    return true;
}
}

namespace LockSimulator {
std::optional<LoginWindowState> parseLoginWindow(const QString& json, QString* error)
{
    const auto document = parseJson(json, error);
    if (!document) return std::nullopt;
    if (!document->isObject()) {
        *error = QStringLiteral("the argument must be an object");
        return std::nullopt;
    }
    const QJsonObject object = document->object();
    LoginWindowState state;
    const QJsonValue preferences = object.value(QLatin1String("preferences"));
    if (preferences.isString()) {
        if (preferences.toString().size() > longestPreferences) {
            *error = QStringLiteral("preferences is longer than %1 characters").arg(longestPreferences);
            return std::nullopt;
        }
        state.preferences = preferences.toString();
    } else if (!preferences.isNull() && !preferences.isUndefined()) {
        *error = QStringLiteral("preferences must be text or null");
        return std::nullopt;
    }
    for (auto [field, target] : {std::pair{"hangs", &state.hangs}, std::pair{"touchID", &state.touchID}}) {
        const QJsonValue value = object.value(QLatin1String(field));
        if (value.isUndefined()) continue;
        if (!value.isBool()) {
            *error = QStringLiteral("%1 must be true or false").arg(QLatin1String(field));
            return std::nullopt;
        }
        *target = value.toBool();
    }
    return state;
}

std::optional<QList<UserRecord>> parseUserAccounts(const QString& json, QString* error)
{
    const auto document = parseJson(json, error);
    if (!document) return std::nullopt;
    if (!document->isArray()) {
        *error = QStringLiteral("the argument must be an array");
        return std::nullopt;
    }
    const QJsonArray array = document->array();
    if (array.size() > mostAccounts) {
        *error = QStringLiteral("more than %1 accounts").arg(mostAccounts);
        return std::nullopt;
    }
    QList<UserRecord> records;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("[%1].").arg(i);
        if (!array.at(i).isObject()) {
            *error = QStringLiteral("[%1] must be an object").arg(i);
            return std::nullopt;
        }
        const QJsonObject object = array.at(i).toObject();
        if (!object.value(QLatin1String("uid")).isString()) {
            *error = where + QStringLiteral("uid is required text");
            return std::nullopt;
        }
        UserRecord record;
        record.uid = object.value(QLatin1String("uid")).toString();
        if (!readText(object, "name", &record.name, where, error) || !readText(object, "shell", &record.shell, where, error))
            return std::nullopt;
        records.append(record);
    }
    return records;
}
}

void installLockSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetLoginWindow", "s", "", {"loginWindow"}, [](const QVariantList& args) -> QVariantList {
        auto* window = simulatedService<SimulatedLoginWindow, LoginWindow>("SetLoginWindow");
        if (!window) return {};
        QString error;
        const auto state = LockSimulator::parseLoginWindow(args.value(0).toString(), &error);
        if (!state) {
            SimulatorControl::fail(QStringLiteral("SetLoginWindow: ") + error);
            return {};
        }
        window->setPreferences(state->preferences);
        window->setHangs(state->hangs);
        window->setTouchIdAvailable(state->touchID);
        return {};
    });
    control.addMethod("SetUserAccounts", "s", "", {"accounts"}, [](const QVariantList& args) -> QVariantList {
        auto* accounts = simulatedService<SimulatedUserAccounts, UserAccounts>("SetUserAccounts");
        if (!accounts) return {};
        QString error;
        auto records = LockSimulator::parseUserAccounts(args.value(0).toString(), &error);
        if (!records) {
            SimulatorControl::fail(QStringLiteral("SetUserAccounts: ") + error);
            return {};
        }
        accounts->setRecords(std::move(*records));
        return {};
    });
    control.addStateProvider("lock", [] {
        const LockManager& lock = LockManager::shared();
        return QJsonValue(QJsonObject{
            {"isLocked", lock.isLocked()},
            {"isVisible", lock.isVisible()},
            {"hasScreensaver", lock.hasScreensaver()},
            {"isSleeping", lock.isSleeping()},
            {"isAwake", lock.isAwake()},
            {"isWallpaperNearlyWhite", lock.isWallpaperNearlyWhite()},
            {"hasClock", lock.hasClock()},
            {"hasMessage", lock.hasMessage()},
            {"hasAvatar", lock.hasAvatar()},
            {"userAccountCount", lock.userAccountCount()},
            {"widgetNotificationVisible", lock.isLockScreenWidgetNotificationVisible()},
        });
    });
}
