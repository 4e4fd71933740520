/*
 * Lets the simulator control read the media players and change the simulated system version.
 * Installing registers one method and one state provider; the provider walks the model instances
 * on each call and builds a JSON object for every player on screen. Texts and button states come
 * from the model's maps, while frames, scale, opacity and time labels are read from the Qt Quick
 * items registered as the model's parts. A part may be missing, and then the entry holds a null
 * frame, an empty text or the model's own value.
 */
#include "Orvane/NowPlayingViews/MediaPlayerSimulator.h"

#include "Orvane/NowPlayingViews/MediaPlayerModel.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/SystemVersion/SystemVersion.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// An item's frame in screen points (origin bottom-left, y up); none while it is not shown.
QJsonValue frameOf(const QQuickItem* item)
{
    // Null keeps a hidden part apart from one that is shown with an empty frame. The window is
    // also needed below for its position.
    if (!item || !item->window() || !item->isVisible()) return QJsonValue::Null;
    const QRectF scene = item->mapRectToScene(item->boundingRect());
    // Scene coordinates start at the window's corner, so the window position is added before the
    // conversion: an item at (10, 20) in a window at (100, 50) lies at (110, 70) in Qt's global
    // coordinates.
    const QRectF global = scene.translated(item->window()->position());
    const QRectF frame = Platform::current().get<Screens>().fromQt(global);
    return QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()};
}

QString textOf(const QQuickItem* root, const char* name)
{
    if (!root) return {};
    // findChild searches descendants only, so the root's own name is tested first.
    const auto* item = root->objectName() == QLatin1String(name) ? root : root->findChild<QQuickItem*>(name);
    return item ? item->property("text").toString() : QString();
}

// The drawn value of a property of a registered part, else the model's.
double drawn(const QQuickItem* item, const char* property, double fallback)
{
    // During an animation the item's value is between two targets, while the model already holds
    // the new one. The fallback covers a missing item only; an item lacking the property reads as
    // 0.
    return item ? item->property(property).toDouble() : fallback;
}
}

namespace MediaPlayerSimulator {

QJsonArray mediaPlayersState()
{
    QJsonArray list;
    for (const MediaPlayerModel* model : MediaPlayerModel::instances()) {
        const auto parts = model->parts();
        const QQuickItem* root = parts.value(QStringLiteral("player"));
        // A model can exist while its player is not drawn, so the root item decides whether there
        // is an entry.
        if (!root || !root->window() || !root->isVisible()) continue;
        const QVariantMap titles = model->titles();
        const QVariantMap artwork = model->artwork();
        const QVariantMap slot = model->waveformSlot();
        const QVariantMap strip = model->strip();
        const QVariantMap progress = model->progress();
        const QVariantMap volume = model->volume();
        const QQuickItem* progressItem = parts.value(QStringLiteral("progress"));
        QJsonObject frames;
        // Each name is both the key of the part and the key in the output, so renaming a part
        // changes both. All eight keys are present, with null for a part that is not shown.
        for (const char* name : {"artwork", "title", "playPause", "previous", "next", "leading", "output", "progress"})
            frames.insert(QLatin1String(name), frameOf(parts.value(QLatin1String(name))));
        // A row can be placed and still hold no slider, so both flags are needed.
        const bool volumeShown = volume.value(QStringLiteral("placed")).toBool()
            && volume.value(QStringLiteral("hasContent")).toBool();
        list.append(QJsonObject{
            {"displayUUID", model->notchController() ? model->notchController()->displayUUID() : QString()},
            {"form", model->form()},
            {"title", titles.value(QStringLiteral("displayTitle")).toString()},
            {"artist", titles.value(QStringLiteral("displayArtist")).toString()},
            {"badge", titles.value(QStringLiteral("titleSymbol")).toString()},
            {"titleRow", titles.value(QStringLiteral("titleRow")).toString()},
            {"artworkScale",
             drawn(parts.value(QStringLiteral("artwork")), "scale", artwork.value(QStringLiteral("scale")).toDouble())},
            {"artworkOpacity", drawn(parts.value(QStringLiteral("artworkImage")), "opacity",
                                     artwork.value(QStringLiteral("opacity")).toDouble())},
            {"waveformSlot", slot.value(QStringLiteral("showsFocusSymbol")).toBool() ? "focus" : "waveform"},
            {"elapsedLabel", textOf(progressItem, "elapsedLabel")},
            {"trailingLabel", textOf(progressItem, "trailingLabel")},
            {"live", progress.value(QStringLiteral("isLive")).toBool()},
            {"leading", strip.value(QStringLiteral("showsSpeed")).toBool() ? "speed" : "extra"},
            {"speedLabel", strip.value(QStringLiteral("speedLabel")).toString()},
            {"playPause", strip.value(QStringLiteral("playPauseSymbol")).toString()},
            {"previousEnabled", strip.value(QStringLiteral("previousEnabled")).toBool()},
            {"nextEnabled", strip.value(QStringLiteral("nextEnabled")).toBool()},
            {"volumeRow", volumeShown},
            {"frames", frames},
        });
    }
    return list;
}

}

void installMediaPlayerSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(QStringLiteral("SetSystemVersion"), QStringLiteral("s"), QString(), {QStringLiteral("version")},
                      [](const QVariantList& args) {
                          // value(0) yields an empty string when no argument was given, where
                          // at(0) would require one.
                          const auto version = SystemVersion::parse(args.value(0).toString());
                          if (!version) {
                              SimulatorControl::fail(QStringLiteral("SetSystemVersion: version is not a version"));
                              // The return must follow the failure, because the version is
                              // dereferenced further down.
                              return QVariantList{};
                          }
                          // The pointer form of the cast gives null for any other kind of
                          // SystemVersion, so only a simulated version can be set.
                          auto* fixed = dynamic_cast<FixedSystemVersion*>(&Platform::current().get<SystemVersion>());
                          if (!fixed) {
                              SimulatorControl::fail(QStringLiteral("SetSystemVersion: the version is not simulated"));
                              return QVariantList{};
                          }
                          fixed->setVersion(*version);
                          return QVariantList{};
                      });
    // Passed as a function, so the state is gathered when the provider runs and not at
    // installation.
    control.addStateProvider(QStringLiteral("mediaPlayers"), [] { return MediaPlayerSimulator::mediaPlayersState(); });
}
