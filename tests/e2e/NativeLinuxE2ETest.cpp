// Orvane on the native platform, as a Linux user runs it: the real program on an X
// display with a compositing manager (the session's), a private session bus (with the test's own MPRIS
// players), a private system bus (the mock logind and UPower), and a private sound
// server with a null sink. Nothing drives the program but its services and the
// keyboard and pointer; what it does is read from the X server's pixels and from the
// services themselves. Every wait is for a condition, with a generous bound.
#include "e2e/AppProcess.h"
#include "Orvane/App/QmlFaults.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {
// Bounds for a loaded machine: long enough never to fail a working program.
constexpr int startBound = 60000;
constexpr int stepBound = 20000;

bool waitFor(const std::function<bool()>& condition, int bound = stepBound)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > bound) return condition();
        QTest::qWait(50);
    }
    return true;
}

QString fixture(const QString& name)
{
    return QDir(qEnvironmentVariable("ORVANE_E2E_FIXTURES")).filePath(name);
}

// The system's own interpreter, which has the mock services' module.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3");
}

bool isNear(QRgb pixel, QColor colour, int tolerance = 40)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

bool isDark(QRgb pixel) { return qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24; }

// The X display the scene runs on: its pixels, its keyboard and its pointer.
class XDisplay {
public:
    XDisplay() : m_display(XOpenDisplay(nullptr)) {}
    ~XDisplay()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display; }
    QSize size() const
    {
        return {DisplayWidth(m_display, DefaultScreen(m_display)), DisplayHeight(m_display, DefaultScreen(m_display))};
    }

    // The X server's own pixels of the screen (the root window): its top `rows`, and of
    // them the middle `columns` (the rest mid-grey), or the whole screen. On a loaded
    // machine the server took some 0.4 s to hand over the top 600 rows of this screen
    // read pixel by pixel: much of a HUD's second and a half, so a look takes only what
    // it needs and copies whole rows where the server's layout is the picture's.
    QImage pixels(int rows = -1, int columns = -1) const
    {
        const QSize s = size();
        const int height = rows < 0 ? s.height() : std::min(rows, s.height());
        const int width = columns < 0 ? s.width() : std::min(columns, s.width());
        const int left = (s.width() - width) / 2;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), left, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (!image) return {};
        QImage picture(s.width(), height, QImage::Format_RGB32);
        if (width < s.width()) picture.fill(QColor(128, 128, 128));
        const bool sameLayout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst
            && image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff;
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y)) + left;
            if (sameLayout) {
                std::memcpy(line, image->data + qsizetype(y) * image->bytes_per_line, size_t(width) * 4);
                for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                line[x] = qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
            }
        }
        XDestroyImage(image);
        return picture;
    }

    // A key pressed and released as a keyboard sends it.
    void tap(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
    }
    bool hasKey(KeySym sym) const { return XKeysymToKeycode(m_display, sym) != 0; }

    void move(QPoint at)
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
        XSync(m_display, False);
    }
    void click(QPoint at)
    {
        move(at);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

    // Whether a compositing manager runs on the screen.
    bool isComposited() const
    {
        const Atom selection = XInternAtom(m_display, "_NET_WM_CM_S0", False);
        return XGetSelectionOwner(m_display, selection) != None;
    }

private:
    Display* m_display;
};

// A program of the scene's own, ended with the scene.
class Service {
public:
    explicit Service(const QString& name) : m_name(name) { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~Service() { stop(); }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
        return m_process.waitForStarted(10000);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Its output so far, kept whole.
    QString output()
    {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_output;
    }
    QString name() const { return m_name; }
    QProcess& process() { return m_process; }

private:
    QString m_name;
    QProcess m_process;
    QString m_output;
};

// The test's own MPRIS player: it records the calls it receives and makes the changes
// the scene tells it to, as its own.
class Player {
public:
    Player(const QString& name, const QString& identity) : m_name(name), m_identity(identity), m_service(name) {}
    bool start(const QProcessEnvironment& environment)
    {
        m_service.process().setProcessChannelMode(QProcess::SeparateChannels);
        return m_service.start(python(), {fixture("mpris-player.py"), m_name, m_identity}, environment)
            && waitFor([this] { return lines().contains(QLatin1String("ready")); }, startBound);
    }
    void send(const QJsonObject& change)
    {
        m_service.process().write(QJsonDocument(change).toJson(QJsonDocument::Compact) + '\n');
        m_service.process().waitForBytesWritten(3000);
    }
    QStringList lines()
    {
        m_out += QString::fromUtf8(m_service.process().readAllStandardOutput());
        return m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList calls()
    {
        QStringList calls;
        for (const QString& line : lines())
            if (line.startsWith(QLatin1String("call "))) calls << line.mid(5);
        return calls;
    }
    QString errors() { return QString::fromUtf8(m_service.process().readAllStandardError()); }

private:
    QString m_name;
    QString m_identity;
    Service m_service;
    QString m_out;
};

QJsonObject track(const QString& title, const QString& cover, int number)
{
    return {{"xesam:title", title},
            {"xesam:artist", QJsonArray{QStringLiteral("The Testers")}},
            {"xesam:album", QStringLiteral("Native Scene")},
            {"mpris:length", 240000000},
            {"mpris:trackid", QStringLiteral("/org/orvane/scene/track/%1").arg(number)},
            {"mpris:artUrl", QUrl::fromLocalFile(cover).toString()}};
}
}

class NativeLinuxE2ETest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    XDisplay m_x;
    QString m_systemBus;
    QString m_pulseSocket;
    std::unique_ptr<QDBusConnection> m_system;
    QString m_battery;
    QList<Service*> m_services;   // started in order, ended in reverse
    Service* m_app = nullptr;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<Player> m_music;
    QSize m_screen;
    QRect m_closedNotch;
    const QColor m_magenta{230, 40, 170};
    const QColor m_cyan{30, 190, 220};
    const QColor m_yellow{240, 200, 30};
    const QColor m_lowRed{77, 18, 14};

    Service* service(const QString& name)
    {
        m_services.append(new Service(name));
        return m_services.last();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", m_systemBus);
        env.insert("PULSE_SERVER", "unix:" + m_pulseSocket);
        env.insert("PULSE_RUNTIME_PATH", m_home.filePath("pulse-client"));
        env.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
        env.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        // No desktop's stored settings are read or written.
        env.insert("GSETTINGS_BACKEND", "memory");
        return env;
    }

    QString pactl(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("pactl", arguments);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The sink's channel volumes in the sound server's units (65536 is full).
    QList<int> sinkVolume()
    {
        QList<int> volumes;
        const QString text = pactl({"get-sink-volume", "orvane_scene"});
        auto it = QRegularExpression(QStringLiteral(":\\s*(\\d+)\\s*/")).globalMatch(text.section('\n', 0, 0));
        while (it.hasNext()) volumes << it.next().captured(1).toInt();
        return volumes;
    }
    bool sinkMuted() { return pactl({"get-sink-mute", "orvane_scene"}).contains(QLatin1String("yes")); }

    QDBusMessage callMock(const QString& service, const QString& path, const QString& method, const QVariantList& args,
                          const QString& interface = QStringLiteral("org.freedesktop.DBus.Mock"))
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(args);
        return m_system->call(call, QDBus::Block, 10000);
    }

    // The dark shape of the notch at the top of the screen, around the middle.
    QRect notch(const QImage& image) const
    {
        const int centre = image.width() / 2;
        QRect found;
        for (int y = 0; y < std::min(image.height(), 600); y += 2) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            int left = -1, right = -1;
            for (int x = std::max(0, centre - 900); x < std::min(image.width(), centre + 900); ++x) {
                if (!isDark(line[x])) continue;
                if (left < 0) left = x;
                right = x;
            }
            if (left >= 0) found |= QRect(left, y, right - left + 1, 2);
        }
        return found;
    }
    // All the notch can cover (the scan above), and no more: the top of the screen around its middle.
    QImage look() const { return m_x.pixels(600, 1800); }
    QRect notchNow() const { return notch(look()); }
    // Pixels of a colour inside the notch's shape.
    int pixelsOf(QColor colour, int tolerance = 40) const { return pixelsOf(look(), colour, tolerance); }
    int pixelsOf(const QImage& image, QColor colour, int tolerance = 40) const
    {
        const QRect shape = notch(image);
        int n = 0;
        for (int y = shape.top(); y <= shape.bottom(); ++y)
            for (int x = shape.left(); x <= shape.right(); ++x) n += isNear(image.pixel(x, y), colour, tolerance) ? 1 : 0;
        return n;
    }
    // The notch has the shape it had at rest (closed, with a player's activity beside it or not).
    bool isBackTo(const QRect& rest) const
    {
        const QRect now = notchNow();
        return std::abs(now.width() - rest.width()) <= 4 && std::abs(now.height() - rest.height()) <= 4;
    }
    // Two looks a moment apart see nearly the same shape: a spring's last pixels may
    // still be settling, and a HUD is shown for only a second and a half.
    bool isSettled() const
    {
        const QRect before = notchNow();
        QTest::qWait(150);
        return isSame(before, notchNow());
    }
    static bool isSame(const QRect& before, const QRect& after)
    {
        return !before.isEmpty() && std::abs(after.left() - before.left()) <= 2
            && std::abs(after.right() - before.right()) <= 2 && std::abs(after.bottom() - before.bottom()) <= 2;
    }
    // The HUD shows: the notch grows wide. It stays a second and a half, which a loaded
    // machine may spend mostly on its way in, so the picture kept is a settled one if
    // one comes before it leaves, and else the last wide one: each is the look that was
    // judged, not a later one taken after the HUD may have gone.
    bool hudShows(const QString& picture)
    {
        QImage seen;
        const auto wide = [&] {
            seen = look();
            return notch(seen).width() > m_closedNotch.width() + 100;
        };
        if (!waitFor(wide)) return false;
        QImage kept = seen;
        waitFor([&] {
            const QRect before = notch(seen);
            QTest::qWait(150);
            if (!wide()) return true;
            kept = seen;
            return isSame(before, notch(seen));
        });
        keep(picture, kept);
        return true;
    }
    // The bright shapes of the expanded panel's bottom row, left to right.
    QList<QRect> transportControls() const
    {
        const QImage image = look();
        const QRect panel = notch(image);
        const int top = panel.top() + panel.height() * 2 / 3;
        QList<QRect> found;
        QRect current;
        int gap = 0;
        for (int x = panel.left(); x <= panel.right(); ++x) {
            QRect column;
            for (int y = top; y <= panel.bottom(); ++y)
                if (qGray(image.pixel(x, y)) > 200) column |= QRect(x, y, 1, 1);
            if (!column.isNull()) {
                current |= column;
                gap = 0;
            } else if (!current.isNull() && ++gap > 6) {
                found << current;
                current = {};
            }
        }
        if (!current.isNull()) found << current;
        return found;
    }
    // Where the expanded player writes the track's title: the bright text beside the
    // artwork (found by its colour), in the artwork's upper half. Its bright pixels, as a mask.
    QImage titleBeside(QColor artwork) const
    {
        const QImage image = look();
        const QRect panel = notch(image);
        QRect art;
        // The artwork is on the left; the meter on the right takes its colour too.
        for (int y = panel.top(); y <= panel.bottom(); ++y)
            for (int x = panel.left(); x <= panel.center().x(); ++x)
                if (isNear(image.pixel(x, y), artwork)) art |= QRect(x, y, 1, 1);
        if (art.width() < 20) return {};
        const QRect region(art.right() + 8, art.top(), 200, art.height() / 2);
        QImage mask(region.size(), QImage::Format_Mono);
        mask.fill(0);
        bool any = false;
        for (int y = 0; y < region.height(); ++y)
            for (int x = 0; x < region.width(); ++x)
                if (qGray(image.pixel(region.x() + x, region.y() + y)) > 180) {
                    mask.setPixel(x, y, 1);
                    any = true;
                }
        return any ? mask : QImage();
    }
    // A notification showing the battery's low-level red beside its level.
    bool showsLowBatteryLevel(const QImage& image) const
    {
        return notch(image).width() > m_closedNotch.width() + 100 && pixelsOf(image, m_lowRed, 16) > 40;
    }
    bool showsLowBatteryLevel() const { return showsLowBatteryLevel(look()); }
    // The left part of a notification, where its title is; none while the notch is not one.
    QImage notificationTitle(const QImage& image) const
    {
        const QRect shape = notch(image);
        if (shape.width() < m_closedNotch.width() + 100 || shape.height() < 12) return {};
        return image.copy(QRect(shape.left() + 8, shape.top() + 2, 100, 10));
    }
    static bool looksAlike(const QImage& a, const QImage& b)
    {
        if (a.isNull() || b.isNull() || a.size() != b.size()) return false;
        int different = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) different += isNear(a.pixel(x, y), QColor(b.pixel(x, y)), 24) ? 0 : 1;
        return different < a.width() * a.height() / 20;
    }

    void keep(const QString& name, const QImage& image)
    {
        QVERIFY2(!image.isNull() && image.save(artifactPath(name)), qPrintable(name));
    }
    void keep(const QString& name) { keep(name, m_x.pixels()); }
    QString appOutput() { return m_app ? m_app->output().right(4000) : QString(); }
    QJsonObject storedSettings() const
    {
        QFile file(QDir(m_home.path()).filePath(QStringLiteral("orvane/.config/com.pruvelkaston.Orvane.json")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QString cover(const QString& name, QColor colour)
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_home.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // The colour of the cover of the scene's track 1, 2 or 3.
    QColor coverColour(int number) const { return number == 1 ? m_magenta : number == 2 ? m_cyan : m_yellow; }
    QJsonObject sceneTrack(int number)
    {
        static const char* const titles[] = {"First Light", "Second Wind", "Third Time"};
        return track(QLatin1String(titles[number - 1]),
                     cover(QStringLiteral("cover-%1.png").arg(number), coverColour(number)), number);
    }
    // The scene's own player (started when it does not run yet) playing the scene's track
    // 1, 2 or 3: true once the track's cover shows in the notch. Each step that needs a
    // player playing asks for it here, so that it runs on its own as well as after the others.
    bool play(int number)
    {
        if (!m_player) {
            auto player =
                std::make_unique<Player>(QStringLiteral("orvanescene"), QStringLiteral("Orvane Scene Player"));
            if (!player->start(environment())) {
                qWarning().noquote() << "the scene's player did not start:" << player->errors();
                return false;
            }
            // Its change comes once the program has read what it plays: the scene is about
            // the change shown, not a change racing the program's first look at a new player.
            const auto hasRead = [&] {
                return player->lines().contains(QLatin1String("read org.mpris.MediaPlayer2.Player"));
            };
            if (!waitFor(hasRead)) {
                qWarning("the program did not read the scene's player");
                return false;
            }
            m_player = std::move(player);
        }
        m_player->send({{"status", "Playing"}, {"metadata", sceneTrack(number)}});
        return waitFor([&] { return pixelsOf(coverColour(number)) > 50; });
    }
    // Moves the pointer off the notch and waits until it rests closed (at its first height,
    // with a player's activity beside it or not).
    bool closeNotch()
    {
        m_x.move(QPoint(m_screen.width() - 10, m_screen.height() - 10));
        return waitFor([&] { return std::abs(notchNow().height() - m_closedNotch.height()) <= 4 && isSettled(); });
    }

    QDBusMessage setBattery(const QVariantMap& properties)
    {
        return callMock("org.freedesktop.UPower", "/org/freedesktop/UPower", "SetDeviceProperties",
                        {QVariant::fromValue(QDBusObjectPath(m_battery)), properties});
    }
    QDBusMessage setOnBattery(bool onBattery)
    {
        return callMock("org.freedesktop.UPower", "/org/freedesktop/UPower", "Set",
                        {"org.freedesktop.UPower", "OnBattery", QVariant::fromValue(QDBusVariant(onBattery))},
                        "org.freedesktop.DBus.Properties");
    }
    // How many times the program has listed UPower's devices.
    int deviceListings()
    {
        const QDBusMessage reply =
            callMock("org.freedesktop.UPower", "/org/freedesktop/UPower", "GetMethodCalls", {"EnumerateDevices"});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
        const QDBusArgument calls = reply.arguments().constFirst().value<QDBusArgument>();
        int n = 0;
        calls.beginArray();
        while (!calls.atEnd()) {
            quint64 time = 0;
            QVariantList arguments;
            calls.beginStructure();
            calls >> time >> arguments;
            calls.endStructure();
            ++n;
        }
        calls.endArray();
        return n;
    }
    // True once the program has handled every change UPower announced before: the daemon's
    // signals reach it in order, and a device announced again makes it list the devices,
    // which the mock records.
    bool hasHandledUPower()
    {
        const int before = deviceListings();
        if (before < 0) return false;
        const QDBusMessage emitted = callMock(
            "org.freedesktop.UPower", "/org/freedesktop/UPower", "EmitSignal",
            {"org.freedesktop.UPower", "DeviceAdded", "o",
             QVariantList{QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(m_battery))))}});
        if (emitted.type() != QDBusMessage::ReplyMessage) {
            qWarning().noquote() << "the mock UPower did not announce the battery again:" << emitted.errorMessage();
            return false;
        }
        return waitFor([&] { return deviceListings() > before; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_x.isOpen(), "no X display");
        m_screen = m_x.size();
        for (const char* tool : {"pulseaudio", "pactl", "dbus-daemon"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
        QVERIFY(m_x.hasKey(XF86XK_AudioRaiseVolume) && m_x.hasKey(XF86XK_AudioMute));
        QDir(m_home.path()).mkpath("runtime");
        QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // The session's compositing manager has taken the screen.
        QVERIFY2(waitFor([this] { return m_x.isComposited(); }, startBound), "no compositing manager");

        // The private system bus, with the mock logind and UPower.
        Service* bus = service("system bus");
        bus->process().setProcessChannelMode(QProcess::SeparateChannels);
        QVERIFY(bus->start("dbus-daemon", {"--config-file=" + fixture("system-bus.conf"), "--nofork", "--print-address=1"},
                           QProcessEnvironment::systemEnvironment()));
        QVERIFY(waitFor([bus] { return bus->process().canReadLine(); }, startBound));
        m_systemBus = QString::fromUtf8(bus->process().readLine()).trimmed();
        m_system = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_systemBus, "scene-system"));
        QVERIFY(m_system->isConnected());
        QString mockOutput;
        for (const char* name : {"logind", "upower"}) {
            Service* mock = service(name);
            QVERIFY(mock->start(python(), {"-m", "dbusmock", "--system", "--template", QLatin1String(name)}, environment()));
        }
        const bool mocksUp = waitFor([this] {
            auto* names = m_system->interface();
            return names->isServiceRegistered("org.freedesktop.login1").value()
                && names->isServiceRegistered("org.freedesktop.UPower").value();
        }, startBound);
        for (Service* s : std::as_const(m_services)) mockOutput += s->name() + ": " + s->output() + '\n';
        QVERIFY2(mocksUp, qPrintable(mockOutput));
        // A login session for the program, unlocked.
        const QString manager = QStringLiteral("/org/freedesktop/login1");
        QCOMPARE(callMock("org.freedesktop.login1", manager, "AddSession",
                          {"c1", "seat0", uint(::getuid()), "tester", true}).type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(callMock("org.freedesktop.login1", manager, "AddMethod",
                          {"org.freedesktop.login1.Manager", "GetSessionByPID", "u", "o",
                           "ret = dbus.ObjectPath('/org/freedesktop/login1/session/c1')"}).type(),
                 QDBusMessage::ReplyMessage);
        // A laptop's battery at 11 %, on battery.
        const QDBusMessage added = callMock("org.freedesktop.UPower", "/org/freedesktop/UPower", "AddDischargingBattery",
                                            {"BAT0", "Scene Battery", 11.0, qlonglong(7200)});
        QCOMPARE(added.type(), QDBusMessage::ReplyMessage);
        m_battery = added.arguments().value(0).toString();
        QCOMPARE(setOnBattery(true).type(), QDBusMessage::ReplyMessage);

        // The sound server, with a null sink at half volume.
        m_pulseSocket = m_home.filePath("pulse-native");
        QProcessEnvironment pulseEnv = environment();
        pulseEnv.insert("HOME", m_home.filePath("pulse"));
        pulseEnv.insert("PULSE_STATE_PATH", m_home.filePath("pulse/state"));
        pulseEnv.insert("PULSE_RUNTIME_PATH", m_home.filePath("pulse/runtime"));
        pulseEnv.remove("DBUS_SESSION_BUS_ADDRESS");
        Service* pulse = service("pulseaudio");
        QVERIFY(pulse->start("pulseaudio",
                                             {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                              "--disable-shm=yes", "--log-level=error",
                                              "-L", "module-native-protocol-unix socket=" + m_pulseSocket + " auth-anonymous=1",
                                              "-L", "module-null-sink sink_name=orvane_scene "
                                                    "sink_properties=device.description=Scene"},
                                             pulseEnv));
        QVERIFY2(waitFor([this] { return pactl({"info"}).contains("Default Sink: orvane_scene"); }, startBound),
                 qPrintable(pulse->output()));
        pactl({"set-sink-volume", "orvane_scene", "32768"});
        pactl({"set-sink-mute", "orvane_scene", "0"});
        QCOMPARE(sinkVolume(), (QList<int>{32768, 32768}));

        // The program, past its first launch, with the volume keys its own; its helper
        // (started by the session bus) gets the same home and services.
        const QString home = m_home.filePath("orvane");
        QDir(home).mkpath(".config");
        QFile preferences(QDir(home).filePath(".config/com.pruvelkaston.Orvane.json"));
        QVERIFY(preferences.open(QIODevice::WriteOnly));
        preferences.write(R"({"isFirstLaunch": false, "enableVolume": true})");
        preferences.close();
        QProcessEnvironment appEnv = environment();
        appEnv.insert("ORVANE_HOME", home);
        for (const char* key : {"QT_QPA_PLATFORM", "ORVANE_PLATFORM", "ORVANE_SIMULATOR_CONTROL", "ORVANE_CLOCK"})
            appEnv.remove(QLatin1String(key));
        QMap<QString, QString> activation;
        for (const char* key : {"ORVANE_HOME", "DBUS_SYSTEM_BUS_ADDRESS", "PULSE_SERVER", "GSETTINGS_BACKEND", "DISPLAY",
                                "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            activation.insert(QLatin1String(key), appEnv.value(QLatin1String(key)));
        for (const char* key : {"ORVANE_PLATFORM", "ORVANE_SIMULATOR_CONTROL", "ORVANE_CLOCK"})
            activation.insert(QLatin1String(key), QString());
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusMessage update = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                             "org.freedesktop.DBus", "UpdateActivationEnvironment");
        update << QVariant::fromValue(activation);
        QCOMPARE(QDBusConnection::sessionBus().call(update).type(), QDBusMessage::ReplyMessage);

        m_app = service("Orvane");
        QVERIFY(m_app->start(qEnvironmentVariable("ORVANE_E2E_BINARY"), {}, appEnv));
        // The notch comes a while after the sound server has answered.
        QVERIFY2(waitFor([this] { return m_app->isRunning() && notchNow().width() > 20; }, startBound),
                 qPrintable(appOutput()));
        QVERIFY(waitFor([this] { return pactl({"list", "clients"}).contains(QLatin1String("\"Orvane\"")); }));
        // The notch settles closed.
        QVERIFY2(waitFor([this] { return notchNow().width() > 20 && isSettled(); }, startBound), qPrintable(appOutput()));
        m_closedNotch = notchNow();
        keep("native-closed.png");
        // The volume keys are taken once the program knows the sink, some turns after the
        // notch shows; a tap before that goes to the desktop, of which there is none here.
        QVERIFY2(waitFor([this] { return m_app->output().contains(QLatin1String("holding the volume and brightness keys")); },
                         startBound),
                 qPrintable(appOutput()));
        QVERIFY2(m_closedNotch.top() <= 8 && std::abs(m_closedNotch.center().x() - m_screen.width() / 2) <= 2,
                 qPrintable(QStringLiteral("notch at %1,%2 %3x%4").arg(m_closedNotch.x()).arg(m_closedNotch.y())
                                .arg(m_closedNotch.width()).arg(m_closedNotch.height())));
    }

    // What the screen showed when a step failed, for the report.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            keep(QStringLiteral("native-failed-%1.png").arg(QLatin1String(QTest::currentTestFunction())));
    }

    void cleanupTestCase()
    {
        if (m_app) {
            QFile log(artifactPath(QStringLiteral("native-orvane.log")));
            if (log.open(QIODevice::WriteOnly)) log.write(m_app->output().toUtf8());
            // A QML fault of our own files fails the scene, as in the simulated ones.
            if (const QString failure = QmlFaults::failureFor(m_app->output()); !failure.isEmpty())
                QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
        }
        m_music.reset();
        m_player.reset();
        while (!m_services.isEmpty()) delete m_services.takeLast();
    }

    // A volume key sent as a keyboard sends it moves the sink one step (1/16) and shows
    // the HUD; the mute key toggles the sink's mute.
    void volumeKeysStepTheSinkAndShowTheHud()
    {
        QVERIFY(closeNotch());
        const QRect rest = notchNow();
        m_x.tap(XF86XK_AudioRaiseVolume);
        QVERIFY2(hudShows("native-volume-hud.png"), qPrintable(appOutput()));
        QVERIFY(waitFor([this] { return sinkVolume() == QList<int>{36864, 36864}; }));
        // The next key comes once the HUD has gone and the notch rests again.
        QVERIFY(waitFor([&] { return isBackTo(rest) && isSettled(); }));
        QCOMPARE(sinkVolume(), (QList<int>{36864, 36864}));

        m_x.tap(XF86XK_AudioMute);
        QVERIFY2(hudShows("native-muted-hud.png"), qPrintable(appOutput()));
        QVERIFY(waitFor([this] { return sinkMuted(); }));
        m_x.tap(XF86XK_AudioMute);
        QVERIFY(waitFor([this] { return !sinkMuted(); }));
        QVERIFY(waitFor([&] { return isBackTo(rest); }));
        QCOMPARE(sinkVolume(), (QList<int>{36864, 36864}));
    }

    // The player's artwork (a file it names) shows in the notch; its title, in the
    // expanded player below.
    void thePlayersTrackAndArtworkShow()
    {
        QVERIFY2(play(1), qPrintable(appOutput()));
        QVERIFY2(waitFor([&] { return pixelsOf(m_magenta) > 100; }), qPrintable(appOutput()));
        keep("native-now-playing.png");
    }

    // The expanded player shows the track; its play/pause and next reach the player.
    void expandedPlayerControlsReachThePlayer()
    {
        QVERIFY2(play(1), qPrintable(appOutput()));
        QVERIFY(closeNotch());
        m_x.click(notchNow().center());
        QVERIFY2(waitFor([&] { return notchNow().height() > 100 && isSettled(); }), qPrintable(appOutput()));
        QList<QRect> controls;
        QVERIFY(waitFor([&] {
            controls = transportControls();
            return controls.size() >= 3;
        }));
        keep("native-expanded.png");
        const QImage firstTitle = titleBeside(m_magenta);
        QVERIFY(!firstTitle.isNull());
        // Play/pause is the control in the middle; next is the one after it.
        const int middle = notchNow().center().x();
        int pause = 0;
        for (int i = 1; i < controls.size(); ++i)
            if (std::abs(controls[i].center().x() - middle) < std::abs(controls[pause].center().x() - middle)) pause = i;
        QVERIFY(pause + 1 < controls.size());
        m_x.click(controls[pause].center());
        QVERIFY2(waitFor([&] {
                     const QStringList calls = m_player->calls();
                     return calls.contains("PlayPause") || calls.contains("Pause");
                 }),
                 qPrintable(m_player->calls().join(',')));
        m_player->send({{"status", "Paused"}});
        m_x.click(controls[pause + 1].center());
        QVERIFY2(waitFor([&] { return m_player->calls().contains("Next"); }), qPrintable(m_player->calls().join(',')));
        // The player moves on to its next track and plays it; the panel shows its artwork
        // and another title.
        QVERIFY(play(2));
        QVERIFY(waitFor([&] {
            const QImage title = titleBeside(m_cyan);
            return pixelsOf(m_cyan) > 1000 && !title.isNull() && title != firstTitle && isSettled();
        }));
        keep("native-expanded-next.png");
        m_x.move(QPoint(m_screen.width() - 10, m_screen.height() - 10));
        QVERIFY(waitFor([&] { return notchNow().height() < 60 && pixelsOf(m_cyan) > 50; }));
    }

    // UPower's battery going from 11 % to 10 % warns once: a notification with the low
    // level's red battery. At 9 % it does not warn again; the charging notice that
    // follows on plugging in (with the same red level, under another title) shows the
    // 9 % reading has been taken.
    void lowBatteryWarnsOnce()
    {
        // A laptop on battery at 11 %, playing: the player's activity shows in the notch
        // whenever no notification takes its place.
        QCOMPARE(setBattery({{"Percentage", 11.0}, {"Energy", 11.0}, {"State", uint(2)}}).type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(setOnBattery(true).type(), QDBusMessage::ReplyMessage);
        QVERIFY(hasHandledUPower());
        QVERIFY2(play(1), qPrintable(appOutput()));
        QVERIFY(closeNotch());

        QCOMPARE(setBattery({{"Percentage", 10.0}, {"Energy", 10.0}}).type(), QDBusMessage::ReplyMessage);
        // The warning's title is read once it stands still (its content fades and scales
        // in after the notch has grown), from the look that found it so: a later look may
        // come after the notification has gone.
        QImage shown;
        QVERIFY2(waitFor([&] {
                     const QImage before = look();
                     if (!showsLowBatteryLevel(before)) return false;
                     QTest::qWait(150);
                     shown = look();
                     return showsLowBatteryLevel(shown) && isSame(notch(before), notch(shown))
                         && looksAlike(notificationTitle(before), notificationTitle(shown));
                 }),
                 qPrintable(appOutput()));
        keep("native-low-battery.png", shown);
        const QImage warning = notificationTitle(shown);
        QVERIFY(!warning.isNull());
        // The warning is over once the player's activity is back: past the notch's
        // closing window, in which a repeat of the same notification would be dropped.
        QVERIFY(waitFor([&] { return !showsLowBatteryLevel() && pixelsOf(m_magenta) > 50 && isSettled(); }));

        bool warnedAgain = false;
        const auto watch = [&] {
            warnedAgain = warnedAgain || looksAlike(notificationTitle(look()), warning);
            return warnedAgain;
        };
        QCOMPARE(setBattery({{"Percentage", 9.0}, {"Energy", 9.0}}).type(), QDBusMessage::ReplyMessage);
        // Once the program has handled the 9 % reading, a second warning would already be
        // on its way; the player's next track, sent after that, shows only when no
        // notification holds the notch: a warning shown in between stays for seconds,
        // in which the watch sees it.
        QVERIFY(hasHandledUPower());
        m_player->send({{"status", "Playing"}, {"metadata", sceneTrack(2)}});
        QVERIFY2(waitFor([&] { return (watch(), pixelsOf(m_cyan) > 50) && isSettled(); }), qPrintable(appOutput()));
        QVERIFY(!warnedAgain);
        QCOMPARE(setBattery({{"State", uint(1)}}).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(setOnBattery(false).type(), QDBusMessage::ReplyMessage);
        QVERIFY2(waitFor([&] { return (watch(), showsLowBatteryLevel()) && isSettled(); }), qPrintable(appOutput()));
        keep("native-charging.png");
        QVERIFY(!watch());
    }

    // A second player that appears stopped announces nothing: the playing source keeps
    // the notch, and its next change still shows there.
    void aPlayerThatAppearsStoppedDoesNotTakeTheSource()
    {
        QVERIFY2(play(2), qPrintable(appOutput()));
        m_music = std::make_unique<Player>(QStringLiteral("GnomeMusic"), QStringLiteral("Music"));
        QVERIFY2(m_music->start(environment()), qPrintable(m_music->errors()));
        QVERIFY(waitFor([&] { return m_music->lines().contains(QLatin1String("read org.mpris.MediaPlayer2.Player")); }));
        m_player->send({{"metadata", sceneTrack(3)}});
        QVERIFY2(waitFor([&] { return pixelsOf(m_yellow) > 50; }), qPrintable(appOutput()));
        keep("native-second-player.png");
        QVERIFY2(storedSettings().value(QLatin1String("musicApp")).toString() != QLatin1String("music"),
                 QJsonDocument(storedSettings()).toJson().constData());
    }
};

QTEST_GUILESS_MAIN(NativeLinuxE2ETest)
#include "NativeLinuxE2ETest.moc"
