#include "Orvane/SettingsWindow/SettingsWindowSimulator.h"

#include "Orvane/App/SettingsController.h"
#include "Orvane/SettingsWindow/SettingsWindow.h"
#include "Orvane/SettingsWindow/SettingsWindowModel.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>

namespace {
QJsonArray frameOf(const QQuickItem* item)
{
    const QWindow* window = item->window();
    if (!window) return {};
    const QPointF topLeft = item->mapToScene(QPointF(0, 0)) + window->position();
    const QRectF frame = Platform::current().get<Screens>().fromQt(QRectF(topLeft, QSizeF(item->width(), item->height())));
    return QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()};
}

QJsonValue plain(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QJsonValue::Null;
    return QJsonValue::fromVariant(value);
}

void collectSegments(QQuickItem* item, QList<QQuickItem*>& out)
{
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible()) continue;
        if (child->objectName() == QLatin1String("segment")) out.append(child);
        collectSegments(child, out);
    }
}

QJsonArray segmentsOf(QQuickItem* row)
{
    auto* picker = row->property("picker").value<QQuickItem*>();
    if (!picker) return {};
    const QVariantList elements = picker->property("shownElements").toList();
    QList<QQuickItem*> buttons;
    collectSegments(picker, buttons);
    QJsonArray list;
    for (int i = 0; i < buttons.size(); ++i) {
        const QVariant element = elements.value(i);
        const QVariantMap map = element.toMap();
        list.append(QJsonObject{
            {"value", plain(map.isEmpty() ? element : map.value("value"))},
            {"title", map.value("title").toString()},
            {"enabled", map.value("isEnabled", true).toBool()},
            {"selected", buttons[i]->property("segmentedButtonIsSelected").toBool()},
            {"frame", frameOf(buttons[i])},
        });
    }
    return list;
}

struct Walk {
    QJsonArray sidebar;
    QJsonArray pane;
    QJsonValue popover = QJsonValue::Null;
};

void walk(QQuickItem* item, const QString& card, Walk& out)
{
    // A pane that a newer one is replacing is not the effective tab's.
    if (!item->isVisible() || item->property("settingsLeaving").toBool()) return;
    QString here = card;
    if (const QVariant name = item->property("cardName"); name.isValid()) here = name.toString();
    if (const QVariant tab = item->property("sidebarTab"); tab.isValid()) {
        const QVariantMap info = SettingsWindowModel::shared().tabInfo(tab.toString());
        out.sidebar.append(QJsonObject{
            {"tab", tab.toString()},
            {"title", info.value("title").toString()},
            {"enabled", info.value("enabled").toBool()},
            {"active", info.value("active").toBool()},
            {"badge", info.contains("badge") ? QJsonValue(info.value("badge").toMap().value("text").toString())
                                              : QJsonValue::Null},
            {"frame", frameOf(item)},
        });
        return;
    }
    // A row names its kind; an unnamed one (empty kind) is walked through.
    if (const QVariant kind = item->property("settingsRowKind"); kind.isValid() && !kind.toString().isEmpty()) {
        auto* control = item->property("controlItem").value<QQuickItem*>();
        QJsonObject row{
            {"kind", kind.toString()},
            {"title", item->property("title").toString()},
            {"key", item->property("key").toString()},
            {"value", plain(item->property("value"))},
            {"enabled", item->property("rowEnabled").toBool()},
            {"unavailableReason", item->property("unavailableReason").toString()},
            {"frame", frameOf(control ? control : item)},
            {"card", here},
            {"accessory", item->property("accessoryKind").isValid() ? item->property("accessoryKind").toString()
                                                                    : QStringLiteral("none")},
        };
        if (kind.toString() == QLatin1String("picker")) row.insert("segments", segmentsOf(item));
        const QString reason = row.value("unavailableReason").toString();
        if (!reason.isEmpty()) row.insert("unavailableReason", qtTrId(reason.toLatin1().constData()));
        out.pane.append(row);
        // A feature row holds its switch row; the outer one stands for both.
        return;
    }
    if (const QVariant text = item->property("settingsPopoverText"); text.isValid()) {
        QJsonArray buttons;
        if (auto* button = item->property("button").value<QQuickItem*>())
            buttons.append(QJsonObject{{"title", button->property("text").toString()},
                                       {"enabled", button->isEnabled()},
                                       {"frame", frameOf(button)}});
        out.popover = QJsonObject{{"text", text.toString()}, {"buttons", buttons}};
    }
    for (QQuickItem* child : item->childItems()) walk(child, here, out);
}

QJsonValue settingsState()
{
    auto& controller = SettingsController::shared();
    auto& model = SettingsWindowModel::shared();
    const auto pending = controller.pendingTab();
    SettingsWindow* window = controller.windowController();
    Walk w;
    if (window && window->isVisible()) walk(window->contentItem(), QString(), w);
    return QJsonObject{
        {"open", window != nullptr && window->isVisible()},
        {"currentTab", SettingsTabs::name(controller.currentTab())},
        {"pendingTab", pending ? QJsonValue(SettingsTabs::name(*pending)) : QJsonValue::Null},
        {"effectiveTab", SettingsTabs::name(model.effectiveTab(controller.currentTab()))},
        {"sidebar", w.sidebar},
        {"pane", w.pane},
        {"popover", w.popover},
    };
}
}

void installSettingsWindowSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod("OpenSettings", "s", "", {"tab"}, [](const QVariantList& args) -> QVariantList {
        const QString name = args.value(0).toString();
        auto& controller = SettingsController::shared();
        if (!name.isEmpty()) {
            const auto tab = SettingsTabs::fromName(name);
            if (!tab) {
                SimulatorControl::fail(QStringLiteral("no settings tab named %1").arg(name.left(40)));
                return {};
            }
            controller.setCurrentTab(*tab);
        }
        controller.open();
        return {};
    });
    control.addMethod("SelectSettingsTab", "s", "", {"tab"}, [](const QVariantList& args) -> QVariantList {
        const QString name = args.value(0).toString();
        if (!SettingsTabs::fromName(name)) {
            SimulatorControl::fail(QStringLiteral("no settings tab named %1").arg(name.left(40)));
            return {};
        }
        SettingsWindowModel::shared().press(name);
        return {};
    });
    control.addStateProvider("settings", [] { return settingsState(); });
}
