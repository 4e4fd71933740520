/*
 * Extends the simulator's notch entries with the expanded content name and two flags for frozen
 * pictures, read from whichever expanded model serves the entry's controller.
 */
#include "Orvane/NotchViews/ExpandedViewSimulator.h"

#include "Orvane/Notch/NotchSimulator.h"
#include "Orvane/NotchViews/NotchExpandedModel.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>

void installExpandedViewSimulator()
{
    extendNotchEntries([](QJsonObject& entry, const NotchController& c) {
        QString content = QStringLiteral("none");
        bool calendar = false;
        bool strip = false;
        // Models are matched by controller address. With no match the defaults above stand, so
        // both keys are still written, as "none" and false.
        for (const NotchExpandedModel* model : NotchExpandedModel::instances()) {
            if (model->controller() != &c) continue;
            content = model->expandedContent();
            calendar = model->drawsFrozenCalendar();
            strip = model->drawsFrozenControlStrip();
        }
        entry.insert(QStringLiteral("expandedContent"), content);
        entry.insert(QStringLiteral("frozenSnapshots"),
                     QJsonObject{{QStringLiteral("calendar"), calendar}, {QStringLiteral("controlStrip"), strip}});
    });
}
