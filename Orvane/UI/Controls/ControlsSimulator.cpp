#include "Orvane/UI/Controls/ControlsSimulator.h"

#include "Orvane/UI/Controls/NativeMenuPicker.h"
#include "Platform/Input/EventMonitors.h"
#include "Platform/Simulator/SimulatorControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaEnum>
#include <QPointer>
#include <QWindow>

#include <optional>

namespace {
// Longest text TypeText takes in one call.
constexpr qsizetype longestText = 10000;

std::optional<Qt::KeyboardModifiers> modifiersNamed(const QString& text)
{
    Qt::KeyboardModifiers modifiers;
    if (text.isEmpty()) return modifiers;
    for (const QString& name : text.split(QLatin1Char('+'))) {
        if (name == QLatin1String("shift")) modifiers |= Qt::ShiftModifier;
        else if (name == QLatin1String("control")) modifiers |= Qt::ControlModifier;
        else if (name == QLatin1String("option")) modifiers |= Qt::AltModifier;
        else if (name == QLatin1String("command")) modifiers |= Qt::MetaModifier;
        else return std::nullopt;
    }
    return modifiers;
}

std::optional<Qt::Key> keyNamed(const QString& name)
{
    if (name.isEmpty() || name.size() > 40) return std::nullopt;
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    bool ok = false;
    const int value = keys.keyToValue(("Key_" + name).toLatin1().constData(), &ok);
    if (!ok) return std::nullopt;
    return Qt::Key(value);
}

QString textOf(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return {};
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return QStringLiteral("\r");
    if (key == Qt::Key_Space) return QStringLiteral(" ");
    if (key == Qt::Key_Tab) return QStringLiteral("\t");
    if (key == Qt::Key_Backspace) return QStringLiteral("\b");
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar(int(key)));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c{int(key)};
        return modifiers & Qt::ShiftModifier ? QString(c) : QString(c.toLower());
    }
    return {};
}

// One press and release to the focused window (the open menu when there is one),
// through the application's event filters as a keyboard would.
bool sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QObject* target = QGuiApplication::focusWindow();
    if (auto* picker = NativeMenuPicker::openPicker()) target = &picker->menu();
    if (!target) return false;
    QPointer<QObject> guard = target;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    if (!guard) return true;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

QAction* findEntry(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->text() == title) return action;
    return nullptr;
}
}

namespace ControlsSimulator {
void install(std::function<QMenu*()> statusMenu)
{
    auto& control = SimulatorControl::shared();
    control.addMethod("MouseButton", "ib", "", {"button", "down"}, [](const QVariantList& args) -> QVariantList {
        const int button = args.value(0).toInt();
        if (button != 0 && button != 1) {
            SimulatorControl::fail(QStringLiteral("MouseButton takes button 0 (left) or 1 (right)"));
            return {};
        }
        auto* monitors = simulatedService<SimulatedEventMonitors, EventMonitors>("MouseButton");
        if (!monitors) return {};
        monitors->setButton(button, args.value(1).toBool());
        return {};
    });
    control.addMethod("SendKey", "ss", "", {"key", "modifiers"}, [](const QVariantList& args) -> QVariantList {
        const auto key = keyNamed(args.value(0).toString());
        if (!key) {
            SimulatorControl::fail(QStringLiteral("SendKey: key names a Qt key without \"Key_\" (Up, Return, W)"));
            return {};
        }
        const auto modifiers = modifiersNamed(args.value(1).toString());
        if (!modifiers) {
            SimulatorControl::fail(QStringLiteral("SendKey: modifiers are \"\" or shift, control, option, command joined by +"));
            return {};
        }
        if (!sendKey(*key, *modifiers, textOf(*key, *modifiers)))
            SimulatorControl::fail(QStringLiteral("SendKey: no window has the keyboard focus"));
        return {};
    });
    control.addMethod("TypeText", "s", "", {"text"}, [](const QVariantList& args) -> QVariantList {
        const QString text = args.value(0).toString();
        if (text.size() > longestText) {
            SimulatorControl::fail(QStringLiteral("TypeText takes at most %1 characters").arg(longestText));
            return {};
        }
        for (const QChar c : text) {
            const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            if (!sendKey(key, Qt::NoModifier, QString(c))) {
                SimulatorControl::fail(QStringLiteral("TypeText: no window has the keyboard focus"));
                return {};
            }
        }
        return {};
    });
    control.addMethod("ChooseMenuItem", "s", "", {"titles"}, [statusMenu](const QVariantList& args) -> QVariantList {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(args.value(0).toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            SimulatorControl::fail(QStringLiteral("ChooseMenuItem: titles must be a JSON array of strings"));
            return {};
        }
        QStringList titles;
        const QJsonArray array = doc.array();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString()) {
                SimulatorControl::fail(QStringLiteral("ChooseMenuItem: titles[%1] is not a string").arg(i));
                return {};
            }
            titles.append(array.at(i).toString());
        }
        NativeMenuPicker* picker = NativeMenuPicker::openPicker();
        if (titles.isEmpty()) {
            if (picker) picker->close();
            return {};
        }
        if (picker) {
            if (titles.size() != 1 || !picker->chooseTitled(titles.first()))
                SimulatorControl::fail(QStringLiteral("ChooseMenuItem: the open menu has no enabled entry %1")
                                           .arg(titles.join(QLatin1String(" > "))));
            return {};
        }
        QMenu* menu = statusMenu ? statusMenu() : nullptr;
        if (!menu) {
            SimulatorControl::fail(QStringLiteral("ChooseMenuItem: no menu is open"));
            return {};
        }
        for (qsizetype i = 0; i < titles.size(); ++i) {
            QAction* action = findEntry(*menu, titles.at(i));
            const bool last = i + 1 == titles.size();
            if (!action || !action->isEnabled() || (!last && !action->menu()) || (last && action->menu())) {
                SimulatorControl::fail(QStringLiteral("ChooseMenuItem: no enabled entry %1")
                                           .arg(titles.mid(0, i + 1).join(QLatin1String(" > "))));
                return {};
            }
            if (last) action->trigger();
            else menu = action->menu();
        }
        return {};
    });
    control.addStateProvider("openMenu", [] {
        NativeMenuPicker* picker = NativeMenuPicker::openPicker();
        return picker ? QJsonValue(picker->openMenuState()) : QJsonValue(QJsonValue::Null);
    });
}
}
