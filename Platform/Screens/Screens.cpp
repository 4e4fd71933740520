#include "Platform/Screens/Screens.h"

#include "Platform/Screens/DisplayIdentity.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

#include <cmath>

Q_LOGGING_CATEGORY(lcScreens, "com.pruvelkaston.Orvane.Screens")

bool ScreenInfo::operator==(const ScreenInfo& o) const
{
    return uuid == o.uuid && displayID == o.displayID && name == o.name && frame == o.frame
        && visibleFrame == o.visibleFrame && builtIn == o.builtIn && main == o.main && safeAreaTop == o.safeAreaTop
        && auxiliaryTopLeftArea == o.auxiliaryTopLeftArea && auxiliaryTopRightArea == o.auxiliaryTopRightArea
        && scale == o.scale && connector == o.connector;
}

std::optional<ScreenInfo> Screens::mainScreen() const
{
    const auto all = screens();
    for (const auto& s : all)
        if (s.main) return s;
    if (!all.isEmpty()) return all.first();
    return std::nullopt;
}

std::optional<ScreenInfo> Screens::screen(const QString& uuid) const
{
    for (const auto& s : screens())
        if (s.uuid.compare(uuid, Qt::CaseInsensitive) == 0) return s;
    return std::nullopt;
}

double Screens::mainHeight() const
{
    const auto main = mainScreen();
    return main ? main->frame.y() + main->frame.height() : 0;
}

QRect Screens::toQt(const QRectF& frame) const
{
    const double top = mainHeight() - (frame.y() + frame.height());
    return QRectF(frame.x(), top, frame.width(), frame.height()).toAlignedRect();
}

QRectF Screens::fromQt(const QRectF& rect) const
{
    return QRectF(rect.x(), mainHeight() - (rect.y() + rect.height()), rect.width(), rect.height());
}

QPointF Screens::pointToQt(const QPointF& point) const { return QPointF(point.x(), mainHeight() - point.y()); }
QPointF Screens::pointFromQt(const QPointF& point) const { return QPointF(point.x(), mainHeight() - point.y()); }

QRectF Screens::bounds() const
{
    QRectF box;
    for (const auto& s : screens()) box = box.isNull() ? s.frame : box.united(s.frame);
    return box;
}

std::unique_ptr<Screens> Screens::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedScreens>();
    return std::make_unique<NativeScreens>();
}

// simulated

SimulatedScreens::SimulatedScreens()
{
    const QByteArray described = qgetenv("ORVANE_SIM_SCREENS");
    if (!described.isEmpty()) {
        QString error;
        if (auto parsed = parse(described, &error)) {
            m_screens = *parsed;
            return;
        }
        qCWarning(lcScreens) << "ORVANE_SIM_SCREENS ignored:" << error;
    }
    m_screens = defaultScreens();
}

void SimulatedScreens::setScreens(const QList<ScreenInfo>& screens)
{
    m_screens = screens;
    emit screenParametersChanged();
}

QList<ScreenInfo> SimulatedScreens::defaultScreens()
{
    auto parsed = parse(R"([{"uuid":"37D8832A-2D66-02CA-B9F7-8F30A301B230","name":"Built-in Display",
        "frame":[0,0,1512,982],"builtIn":true,"main":true,
        "notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}}])");
    return parsed ? *parsed : QList<ScreenInfo>{};
}

std::optional<QList<ScreenInfo>> SimulatedScreens::parse(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<QList<ScreenInfo>> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) return fail(parseError.errorString());
    if (!doc.isArray()) return fail(QStringLiteral("expected an array of screens"));
    QList<ScreenInfo> result;
    bool haveMain = false;
    quint32 nextID = 1;
    const QJsonArray list = doc.array();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const auto field = [index](const char* name) { return QStringLiteral("[%1].%2").arg(index).arg(QLatin1String(name)); };
        const QJsonValue value = list[index];
        if (!value.isObject()) return fail(QStringLiteral("[%1]: each screen must be an object").arg(index));
        const QJsonObject o = value.toObject();
        const QJsonArray frame = o.value("frame").toArray();
        if (frame.size() != 4) return fail(field("frame") + QStringLiteral(" must be [x,y,w,h]"));
        for (const auto& n : frame)
            if (!n.isDouble() || !std::isfinite(n.toDouble()))
                return fail(field("frame") + QStringLiteral(" must hold finite numbers"));
        ScreenInfo s;
        s.frame = QRectF(frame[0].toDouble(), frame[1].toDouble(), frame[2].toDouble(), frame[3].toDouble());
        if (std::abs(s.frame.x()) > maxExtent || std::abs(s.frame.y()) > maxExtent)
            return fail(field("frame") + QStringLiteral(" must lie within %1 points of the origin").arg(maxExtent));
        if (!(s.frame.width() >= 1 && s.frame.height() >= 1 && s.frame.width() <= maxExtent && s.frame.height() <= maxExtent))
            return fail(field("frame") + QStringLiteral(" must have a size of 1 to %1 points").arg(maxExtent));
        if (!o.value("uuid").isString()) return fail(field("uuid") + QStringLiteral(" must be a UUID"));
        const QUuid parsedUuid(o.value("uuid").toString());
        if (parsedUuid.isNull()) return fail(field("uuid") + QStringLiteral(" must be a UUID"));
        s.uuid = parsedUuid.toString(QUuid::WithoutBraces).toUpper();
        for (qsizetype other = 0; other < result.size(); ++other)
            if (result[other].uuid == s.uuid)
                return fail(field("uuid") + QStringLiteral(" repeats the uuid of [%1]").arg(other));
        const QJsonValue name = o.value("name");
        if (!name.isUndefined() && !name.isString()) return fail(field("name") + QStringLiteral(" must be text"));
        s.name = name.toString(QStringLiteral("Display %1").arg(nextID));
        for (const char* flag : {"builtIn", "main"})
            if (!o.value(QLatin1String(flag)).isUndefined() && !o.value(QLatin1String(flag)).isBool())
                return fail(field(flag) + QStringLiteral(" must be true or false"));
        s.builtIn = o.value("builtIn").toBool(false);
        s.main = o.value("main").toBool(false) && !haveMain;
        haveMain = haveMain || s.main;
        s.displayID = nextID++;
        const QJsonValue scale = o.value("scale");
        if (!scale.isUndefined() && !(scale.isDouble() && scale.toDouble() >= 1 && scale.toDouble() <= 4))
            return fail(field("scale") + QStringLiteral(" must be a number from 1 to 4"));
        s.scale = scale.toDouble(2.0);
        s.connector = s.builtIn ? QStringLiteral("eDP-1") : QStringLiteral("DP-%1").arg(s.displayID);
        const QJsonValue housing = o.value("notch");
        if (!housing.isUndefined() && !housing.isNull() && !housing.isObject())
            return fail(field("notch") + QStringLiteral(" must be an object or null"));
        const QJsonObject notch = housing.toObject();
        if (!notch.isEmpty()) {
            const auto number = [&notch](const char* key, bool* ok) {
                const QJsonValue v = notch.value(QLatin1String(key));
                *ok = v.isUndefined() || (v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() >= 0);
                return v.toDouble(0);
            };
            bool ok = true;
            s.safeAreaTop = number("safeAreaTop", &ok);
            if (!ok || s.safeAreaTop >= s.frame.height())
                return fail(field("notch") + QStringLiteral(".safeAreaTop must be from 0 to less than the frame's height"));
            const double left = number("leftWidth", &ok);
            if (!ok) return fail(field("notch") + QStringLiteral(".leftWidth must be a number >= 0"));
            const double right = number("rightWidth", &ok);
            if (!ok) return fail(field("notch") + QStringLiteral(".rightWidth must be a number >= 0"));
            if (left + right >= s.frame.width())
                return fail(field("notch") + QStringLiteral(": leftWidth and rightWidth must leave room for the housing in the frame's width"));
            const double top = s.frame.y() + s.frame.height() - s.safeAreaTop;
            if (s.safeAreaTop > 0) {
                s.auxiliaryTopLeftArea = QRectF(s.frame.x(), top, left, s.safeAreaTop);
                s.auxiliaryTopRightArea = QRectF(s.frame.x() + s.frame.width() - right, top, right, s.safeAreaTop);
            }
        }
        // The menu bar takes the top 24 points (or the housing's height).
        const double menuBar = std::max(24.0, s.safeAreaTop);
        s.visibleFrame = QRectF(s.frame.x(), s.frame.y(), s.frame.width(), std::max(0.0, s.frame.height() - menuBar));
        result.append(s);
    }
    if (!haveMain && !result.isEmpty()) result.first().main = true;
    return result;
}

// native

NativeScreens::NativeScreens()
{
    if (!qGuiApp) return;
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        m_uuidByConnector.clear();   // another monitor may now hang on a known connector
        watch(screen);
        emit screenParametersChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        m_uuidByConnector.clear();
        emit screenParametersChanged();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { emit screenParametersChanged(); });
}

void NativeScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { emit screenParametersChanged(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { emit screenParametersChanged(); });
}

QList<ScreenInfo> NativeScreens::screens() const
{
    QList<ScreenInfo> result;
    if (!qGuiApp) return result;
    QScreen* primary = QGuiApplication::primaryScreen();
    const double primaryBottom = primary ? primary->geometry().height() : 0;
    quint32 id = 1;
    for (QScreen* screen : QGuiApplication::screens()) {
        ScreenInfo s;
        const QRect g = screen->geometry();
        s.frame = QRectF(g.x(), primaryBottom - (g.y() + g.height()), g.width(), g.height());
        const QRect a = screen->availableGeometry();
        s.visibleFrame = QRectF(a.x(), primaryBottom - (a.y() + a.height()), a.width(), a.height());
        s.name = screen->model().isEmpty() ? screen->name() : screen->model();
        s.main = screen == primary;
        s.scale = screen->devicePixelRatio();
        s.connector = screen->name();
        s.manufacturer = screen->manufacturer();
        s.model = screen->model();
        s.serialNumber = screen->serialNumber();
        s.displayID = id++;
        s.qscreen = screen;
        s.uuid = displayUUID(*screen);
        s.builtIn = DisplayIdentity::isInternalConnector(s.connector);
        result.append(s);
    }
    QStringList uuids, connectors;
    for (const ScreenInfo& s : result) {
        uuids.append(s.uuid);
        connectors.append(s.connector);
    }
    uuids = DisplayIdentity::distinct(uuids, connectors);
    for (int i = 0; i < result.size(); ++i) result[i].uuid = uuids[i];
    return result;
}

QString NativeScreens::displayUUID(const QScreen& screen) const
{
    // The EDID is read once per connector until the screens change, so the
    // many callers of screens() do not each go to sysfs.
    const QString connector = screen.name();
    const auto cached = m_uuidByConnector.constFind(connector);
    if (cached != m_uuidByConnector.cend()) return *cached;
    const QString uuid = DisplayIdentity::derive(DisplayIdentity::readEdid(QStringLiteral("/sys/class/drm"), connector),
                                                 screen.manufacturer(), screen.model(), screen.serialNumber(), connector);
    if (uuid.isEmpty()) qCWarning(lcScreens) << "screen without any identification; it cannot be chosen";
    m_uuidByConnector.insert(connector, uuid);
    return uuid;
}
