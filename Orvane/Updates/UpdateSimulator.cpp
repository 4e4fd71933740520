/*
 * Opens the update flow to the simulator's control: its state can be read as one JSON object, and
 * the signing key can be set for the run. The state joins the shared manager's data with the
 * layout flags of the current view model, which may be absent. A key that is accepted goes to
 * UpdateStaging, where trustedKey prefers it to the compiled one.
 */
#include "Orvane/Updates/UpdateSimulator.h"

#include "Orvane/Updates/UpdateManager.h"
#include "Orvane/Updates/UpdateStaging.h"
#include "Orvane/Updates/UpdateViewModel.h"
#include "Platform/Platform.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Shared/UpdateSignature.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>

namespace {
QJsonValue updateState()
{
    auto& manager = UpdateManager::shared();
    // Null when no registered view model is alive; the flags that depend on it then read as false.
    const UpdateViewModel* view = UpdateViewModel::current();
    QJsonArray changelog;
    const auto& entries = manager.changelog();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonArray notes;
        for (const auto& note : entries[i].body) notes.append(note.text);
        // The expanded flags are the view model's own list, so the index is checked against its
        // length and not only against the manager's entries.
        const bool expanded = view && i < view->expanded().size() && view->expanded()[i];
        changelog.append(QJsonObject{{"title", entries[i].title}, {"notes", notes}, {"expanded", expanded}});
    }
    const auto& release = manager.targetRelease();
    const QString staged = manager.stagedArchivePath();
    const auto& handOver = manager.lastHandOver();
    // Null here means that nothing was handed over; a hand-over without an answer is an object
    // whose reply is null.
    QJsonValue handOverValue = QJsonValue::Null;
    if (handOver)
        handOverValue = QJsonObject{{"zipPath", handOver->zipPath},
                                    {"reply", handOver->reply ? QJsonValue(*handOver->reply) : QJsonValue::Null}};
    const QMetaEnum states = QMetaEnum::fromType<UpdateManager::UpdateAvailability>();
    // A staged path is reported only while its file exists, so a path whose file has gone reads as
    // null.
    return QJsonObject{
        {"state", QString::fromLatin1(states.valueToKey(int(manager.updateState())))},
        {"progress", manager.progressBar()},
        {"targetVersion", release ? QJsonValue(release->displayVersion(manager.earlyBirdUpdates())) : QJsonValue::Null},
        {"changelog", changelog},
        {"lastError", manager.lastError()},
        {"isInstalling", view && view->isInstalling()},
        {"showsRestartState", view && view->showsRestartState()},
        {"stagedArchive", !staged.isEmpty() && QFileInfo::exists(staged) ? QJsonValue(staged) : QJsonValue::Null},
        {"handOver", handOverValue},
    };
}
}

void installUpdateSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("SetUpdateSigningKey", "s", "", {"key"}, [](const QVariantList& args) -> QVariantList {
        // UpdateStaging::setKeyForThisRun checks no platform itself, so this test must come before
        // the call.
        if (Platform::current().mode() != Platform::Mode::simulated) {
            SimulatorControl::fail(QStringLiteral("SetUpdateSigningKey needs ORVANE_PLATFORM=simulated"));
            return {};
        }
        const QByteArray key = UpdateSignature::publicKeyFromBase64(args.value(0).toString().toLatin1());
        // An empty run key would send trustedKey back to the compiled key, so a bad text is
        // reported and the key in force stays.
        if (key.isEmpty()) {
            SimulatorControl::fail(QStringLiteral("key: not the base64 of a 32-byte Ed25519 public key"));
            return {};
        }
        UpdateStaging::setKeyForThisRun(key);
        return {};
    });
    // Registers a function rather than a value, so the state is read when the provider runs.
    control.addStateProvider("update", [] { return updateState(); });
}
