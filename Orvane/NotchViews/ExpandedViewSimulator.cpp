#include "Orvane/NotchViews/ExpandedViewSimulator.h"

#include "Orvane/NotchViews/NotchExpandedModel.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>

void installExpandedViewSimulator()
{
    auto& control = SimulatorControl::shared();
    const auto base = control.stateProvider(QStringLiteral("notches"));
    if (!base) return;
    control.addStateProvider(QStringLiteral("notches"), [base] {
        QJsonArray list = base().toArray();
        const auto models = NotchExpandedModel::instances();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject entry = list.at(i).toObject();
            QString content = QStringLiteral("none");
            bool calendar = false;
            bool strip = false;
            for (const NotchExpandedModel* model : models) {
                const NotchController* c = model->controller();
                if (!c || c->displayUUID() != entry.value(QStringLiteral("displayUUID")).toString()) continue;
                content = model->expandedContent();
                calendar = model->drawsFrozenCalendar();
                strip = model->drawsFrozenControlStrip();
            }
            entry.insert(QStringLiteral("expandedContent"), content);
            entry.insert(QStringLiteral("frozenSnapshots"),
                         QJsonObject{{QStringLiteral("calendar"), calendar}, {QStringLiteral("controlStrip"), strip}});
            list.replace(i, entry);
        }
        return QJsonValue(list);
    });
}
