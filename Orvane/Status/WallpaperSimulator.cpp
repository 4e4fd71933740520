#include "Orvane/Status/WallpaperSimulator.h"

#include "Orvane/Status/WallpaperChangeMonitor.h"
#include "Platform/Log/LogSource.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Screens/Screens.h"
#include "Platform/Simulator/SimulatorControl.h"
#include "Platform/Wallpaper/Wallpaper.h"
#include "Platform/WindowList/WindowList.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Clock.h"

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
constexpr qsizetype maxPngBytes = 4 * 1024 * 1024;

// The picture SetWallpaper describes: a null image for JSON null.
std::optional<QImage> parsePicture(const QString& text, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isNull()) return QImage();
    // A bare null does not parse as a document in every Qt version.
    if (text.trimmed() == QLatin1String("null")) return QImage();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("the argument must be an object or null");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("color"))) {
        const QString name = object.value(QStringLiteral("color")).toString();
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        if (!hex.match(name).hasMatch()) {
            *error = QStringLiteral("color must be #rrggbb");
            return std::nullopt;
        }
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(name));
        return image;
    }
    if (object.contains(QStringLiteral("png"))) {
        const QJsonValue value = object.value(QStringLiteral("png"));
        if (!value.isString()) {
            *error = QStringLiteral("png must be base64 text");
            return std::nullopt;
        }
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            *error = QStringLiteral("png is not base64");
            return std::nullopt;
        }
        if (decoded.decoded.size() > maxPngBytes) {
            *error = QStringLiteral("png is larger than 4 MiB");
            return std::nullopt;
        }
        QByteArray bytes = decoded.decoded;
        QBuffer buffer(&bytes);
        QImageReader::setAllocationLimit(Wallpaper::allocationLimitMB);
        QImageReader reader(&buffer, "png");
        const QImage image = reader.read();
        if (image.isNull()) {
            *error = QStringLiteral("png is not a PNG picture");
            return std::nullopt;
        }
        return image;
    }
    *error = QStringLiteral("color or png is required");
    return std::nullopt;
}
}

void installWallpaperSimulator()
{
    auto& control = SimulatorControl::shared();
    control.addMethod(QStringLiteral("SetWallpaper"), QStringLiteral("s"), QString(), {QStringLiteral("wallpaper")},
                      [](const QVariantList& args) -> QVariantList {
                          auto* wallpaper = simulatedService<SimulatedWallpaper, Wallpaper>("SetWallpaper");
                          auto* windows = simulatedService<SimulatedWindowList, WindowList>("SetWallpaper");
                          auto* log = simulatedService<SimulatedLogSource, LogSource>("SetWallpaper");
                          auto* processes = simulatedService<SimulatedProcesses, Processes>("SetWallpaper");
                          if (!wallpaper || !windows || !log || !processes) return {};
                          auto& platform = Platform::current();
                          QString error;
                          const auto picture = parsePicture(args.value(0).toString(), &error);
                          if (!picture) {
                              SimulatorControl::fail(error);
                              return {};
                          }
                          wallpaper->setPicture(*picture);
                          QList<SimulatedWindowList::Window> drawn;
                          if (!picture->isNull()) {
                              const Screens& screens = platform.get<Screens>();
                              quint32 id = 100;
                              for (const ScreenInfo& screen : screens.screens())
                                  drawn.append({id++, QStringLiteral("Dock"), QStringLiteral("Wallpaper-"), -2147483624,
                                                QRectF(screens.toQt(screen.frame)), *picture});
                          }
                          windows->setWindows(drawn);

                          // The agent says it exports the new picture, as it does on every change.
                          const QString agent = QLatin1String(WallpaperChangeMonitor::processName);
                          const bool running = processes->pidOf(agent) != 0;
                          const qint32 pid = processes->ensure(agent);
                          if (!running)
                              if (auto* workspace = dynamic_cast<SimulatedWorkspace*>(&platform.get<Workspace>()))
                                  workspace->launch({pid, std::nullopt, std::nullopt, agent});
                          LogEntry entry;
                          entry.message = QStringLiteral("%1 for all displays").arg(QLatin1String(WallpaperChangeMonitor::exportMessage));
                          entry.date = Clock::main().now();
                          entry.process = agent;
                          entry.processID = pid;
                          log->append(entry);
                          return {};
                      });
    control.addStateProvider(QStringLiteral("wallpaper"), [] {
        return QJsonValue(QJsonObject{{"changes", WallpaperChangeMonitor::shared().changes()}});
    });
}
