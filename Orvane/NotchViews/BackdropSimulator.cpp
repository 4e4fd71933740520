#include "Orvane/NotchViews/BackdropSimulator.h"

#include "Orvane/Effects/MaterialBackdropLumaReader.h"
#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Orvane/Notch/NotchBackdropPanel.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/NotchPanel.h"
#include "Orvane/Notch/NotchSimulator.h"
#include "Platform/BackdropLuminance/BackdropLuminance.h"
#include "Platform/Platform.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

#include <cmath>
#include <functional>

namespace {
void visit(QQuickItem* item, const std::function<void(QQuickItem*)>& body)
{
    if (!item) return;
    body(item);
    for (QQuickItem* child : item->childItems()) visit(child, body);
}

// The opacity the outline is drawn with now (0 when it is not drawn at all).
double outlineOpacity(const NotchController& c)
{
    NotchPanel* panel = c.windowController();
    QQuickItem* outline = nullptr;
    if (panel)
        visit(panel->rootObject(), [&](QQuickItem* item) {
            if (!outline && item->objectName() == QLatin1String("contrastOutline")) outline = item;
        });
    if (!outline || !outline->isVisible()) return 0;
    return outline->property("drawnOpacity").toDouble();
}

int lumaReaderCount(const NotchController& c)
{
    int count = 0;
    if (NotchBackdropPanel* panel = c.backdropWindowController())
        visit(panel->rootObject(), [&](QQuickItem* item) {
            if (qobject_cast<MaterialBackdropLumaReader*>(item)) ++count;
        });
    return count;
}

QJsonValue backdropLuminance(const NotchController& c)
{
    const MaterialLuminanceAggregator* aggregator = c.backdropLuminanceAggregator();
    if (!aggregator || !aggregator->luminance()) return QJsonValue::Null;
    return double(*aggregator->luminance());
}
}

void installBackdropSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(
        QStringLiteral("SetBackdropLuminance"), QStringLiteral("s"), QString(), {QStringLiteral("luminance")},
        [](const QVariantList& args) {
            auto* simulated = dynamic_cast<SimulatedBackdropLuminance*>(&Platform::current().get<BackdropLuminance>());
            if (!simulated) {
                SimulatorControl::fail(QStringLiteral("SetBackdropLuminance: the backdrop is not simulated"));
                return QVariantList{};
            }
            // A bare JSON value: wrapped so the parser takes it.
            const QString text = args.value(0).toString();
            const QJsonDocument doc = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8());
            const QJsonValue value = doc.isArray() && doc.array().size() == 1 ? doc.array().at(0) : QJsonValue::Undefined;
            if (value.isNull()) {
                simulated->setBackdrop({0, true});
                return QVariantList{};
            }
            const double luminance = value.isDouble() ? value.toDouble() : NAN;
            if (!std::isfinite(luminance) || luminance < 0 || luminance > 1) {
                SimulatorControl::fail(QStringLiteral("SetBackdropLuminance: expected a number from 0 to 1 or null"));
                return QVariantList{};
            }
            simulated->setBackdrop({luminance, false});
            return QVariantList{};
        });

    extendNotchEntries([](QJsonObject& entry, const NotchController& c) {
        entry.insert(QStringLiteral("outlineOpacity"), outlineOpacity(c));
        entry.insert(QStringLiteral("backdropLuminance"), backdropLuminance(c));
        entry.insert(QStringLiteral("lumaReaderCount"), lumaReaderCount(c));
    });
}
