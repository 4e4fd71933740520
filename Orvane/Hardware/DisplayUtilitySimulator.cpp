#include "Orvane/Hardware/DisplayUtilitySimulator.h"

#include "Orvane/Hardware/MediaKeyManager.h"
#include "Platform/DisplayUtility/DisplayUtility.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void installDisplayUtilitySimulator()
{
    Platform::current().get<DisplayUtility>();
    SimulatorControl::shared().addStateProvider(QStringLiteral("displayUtility"), [] {
        const MediaKeyManager& keys = MediaKeyManager::shared();
        QJsonArray requests;
        if (auto* simulated = dynamic_cast<SimulatedDisplayUtility*>(&Platform::current().get<DisplayUtility>())) {
            const QStringList all = simulated->requests();
            for (qsizetype i = std::max<qsizetype>(0, all.size() - 10); i < all.size(); ++i)
                requests.append(QJsonDocument::fromJson(all[i].toUtf8()).object());
        }
        return QJsonValue(QJsonObject{
            {"running", keys.isBetterDisplayRunning},
            {"takenOver", keys.isUsingBetterDisplayBrightness},
            {"requests", requests},
        });
    });
}
