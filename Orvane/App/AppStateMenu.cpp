/*
 * Fills the tray menu from the current settings, media, calendar, update and screen state, and
 * carries out what the user picks. A refresh builds a whole new QMenu, then moves its actions and
 * submenus into the one CallbackMenu that the tray holds. Entries copy the event, link or speed
 * they were built for, so a choice acts on what the user saw. Small helpers turn symbol names and
 * bundled pictures into icons, and a null icon simply leaves an entry without one.
 */
#include "Orvane/App/AppState.h"

#include "Orvane/App/ShellServices.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/AttributedString.h"
#include "Orvane/Settings/CallbackMenu.h"
#include "Orvane/Settings/DisplayMenuOption.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/Settings/TextFormatting.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Platform/Tray/StatusTray.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Shared/OutsideText.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLoggingCategory>
#include <QJsonObject>
#include <QPainter>
#include <QThreadPool>

#include <cmath>

Q_LOGGING_CATEGORY(lcAppStateMenu, "com.pruvelkaston.Orvane.StatusMenu")

using LiveActivity = NotchController::LiveActivity;
using namespace MenuItems;

namespace {
constexpr double menuSymbolSize = 13;

// Marked as a mask, so the black ink gives just the shape and the platform may pick the colour.
// When the symbol cannot be drawn the result is a null icon, which decorate() ignores.
QIcon symbol(const QString& name, double pointSize = menuSymbolSize, QFont::Weight weight = QFont::Normal)
{
    auto image = SymbolImages::symbolImage(name, pointSize, weight, 2, Qt::black);
    if (!image) return {};
    QIcon icon(QPixmap::fromImage(*image));
    icon.setIsMask(true);
    return icon;
}

// One of the application's own PNG pictures, read by the built-in reader alone: a reader
// that may detect the format asks every image format plugin first, loading them all with
// their codec libraries, even when it is told the format.
QIcon pngIcon(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

// A picture of the application's own ("SpotifyAppIcon18x18"); none when it does not hold one.
QIcon namedImage(const QString& base)
{
    const QString path = QStringLiteral(":/Orvane/Resources/images/%1AppIcon18x18.png").arg(base);
    if (!QFile::exists(path)) return {};
    return pngIcon(path);
}

// The result is a piece of a resource name, not a text for the user: "Music" becomes
// "MusicAppIcon18x18.png" in namedImage().
QString imageBase(MusicApp app)
{
    switch (app) {
    case MusicApp::music: return QStringLiteral("Music");
    case MusicApp::spotify: return QStringLiteral("Spotify");
    case MusicApp::system: return QStringLiteral("System");
    }
    return {};
}

// The name goes into the join entry's title as it stands, untranslated; the icon may be null.
struct MeetingService {
    QString name;
    QIcon icon;
};

MeetingService meetingService(CalendarManager::EventMeetingType type)
{
    // A lambda, so the shared camera symbol is drawn just for the services without a picture of
    // their own.
    auto video = [] { return symbol(QStringLiteral("video.fill"), 12.75, QFont::Medium); };
    switch (type) {
    case CalendarManager::EventMeetingType::facetime: return {QStringLiteral("FaceTime"), namedImage(QStringLiteral("FaceTime"))};
    case CalendarManager::EventMeetingType::zoom: return {QStringLiteral("Zoom"), video()};
    case CalendarManager::EventMeetingType::googleMeet:
        return {QStringLiteral("Google Meet"), namedImage(QStringLiteral("GoogleMeet"))};
    case CalendarManager::EventMeetingType::teams: return {QStringLiteral("Microsoft Teams"), video()};
    case CalendarManager::EventMeetingType::webex: return {QStringLiteral("Webex"), video()};
    }
    return {};
}

}

// the item and the menu

StatusTray& AppState::statusItem()
{
    if (!m_statusItemMade) {
        m_statusItemMade = true;
        // Kept hidden while the icon, tooltip and menu are set. Showing it is left to
        // updateStatusItemVisibility().
        m_c.tray.setVisible(false);
        QIcon icon = pngIcon(QStringLiteral(":/Orvane/Resources/images/TrayIcon.png"));
        if (!icon.isNull()) icon.setIsMask(true);
        m_c.tray.setIcon(icon);
        m_c.tray.setToolTip(AppInfo::name());
        m_c.tray.setMenu(&statusMenu());
    }
    return m_c.tray;
}

// The menu is filled once here, so it has entries before the callback first runs. The callback
// goes through a QPointer because the menu has no QObject tie to this AppState and could otherwise
// call into a destroyed one.
CallbackMenu& AppState::statusMenu()
{
    if (!m_statusMenu) {
        QPointer<AppState> self(this);
        m_statusMenu = new CallbackMenu([self](CallbackMenu& menu) {
            if (self) self->refreshStatusMenu(menu);
        });
        refreshStatusMenu(*m_statusMenu);
    }
    return *m_statusMenu;
}

// Reads the flag instead of calling statusItem(), so that asking about visibility does not create
// the item.
bool AppState::isStatusItemVisible() const { return m_statusItemMade && m_c.tray.isVisible(); }

// Below version 26 the item follows hideMenuBarIcon. From 26 on the item is shown regardless and
// the setting is turned back off: with the setting true, version 25 hides the item, while version
// 26 stores false and shows it.
void AppState::updateStatusItemVisibility()
{
    auto& item = statusItem();
    if (!m_c.systemVersion.isAtLeast(26)) {
        item.setVisible(!m_c.settings.get(SettingsKeys::hideMenuBarIcon));
        return;
    }
    // Written just when it is true, so a repeated call causes no further settings change.
    if (m_c.settings.get(SettingsKeys::hideMenuBarIcon)) m_c.settings.set(SettingsKeys::hideMenuBarIcon, false);
    item.setVisible(true);
}

void AppState::refreshStatusMenu(QMenu& menu)
{
    // The replacement is complete before the old entries go.
    auto fresh = buildStatusMenu();
    // actions() returns a copy of the list, so removing entries does not disturb the loop.
    for (QAction* a : menu.actions()) {
        menu.removeAction(a);
        // The parent tests limit deletion to what this menu owns; anything owned elsewhere is
        // merely taken out. Deletion is deferred so that a handler still running on an old entry
        // can finish first.
        if (QMenu* sub = a->menu(); sub && sub->parent() == &menu) sub->deleteLater();
        if (a->parent() == &menu) a->deleteLater();
    }
    // An item belongs to one menu at a time; its submenu moves with it.
    for (QAction* a : fresh->actions()) {
        fresh->removeAction(a);
        // The window flags are passed on purpose: setParent() with the parent alone strips the
        // popup window type, and the submenu would turn into a widget embedded in its parent.
        if (QMenu* sub = a->menu()) sub->setParent(&menu, sub->windowFlags());
        // `fresh` destroys its children when this function ends, so an action must change parent
        // to survive.
        a->setParent(&menu);
        menu.addAction(a);
    }
    // The width was set on the temporary menu and does not travel with the actions.
    menu.setMinimumWidth(fresh->minimumWidth());
}

// Walks submenus recursively and leaves hidden entries out. A separator yields an object with a
// single key, so a reader has to test for "separator" before it looks for "title". An empty
// "submenu" array stands for a plain entry as well as for a submenu without visible entries.
QJsonArray AppState::menuJson(const QMenu& menu)
{
    QJsonArray entries;
    for (const QAction* a : menu.actions()) {
        if (!a->isVisible()) continue;
        if (a->isSeparator()) {
            entries.append(QJsonObject{{"separator", true}});
            continue;
        }
        entries.append(QJsonObject{
            {"title", TextFormatting::shownMenuText(a->text())},
            {"enabled", a->isEnabled()},
            {"checked", a->isCheckable() && a->isChecked()},
            {"submenu", a->menu() ? menuJson(*a->menu()) : QJsonArray()},
        });
    }
    return entries;
}

QJsonArray AppState::statusMenuJson()
{
    auto& menu = statusMenu();
    // An existing menu may date from an earlier refresh, so it is rebuilt to make the JSON match
    // the present state.
    refreshStatusMenu(menu);
    return menuJson(menu);
}

void AppState::decorate(QAction* action, const QIcon& icon)
{
    if (icon.isNull()) return;
    action->setIcon(icon);
    // An explicit value overrides the application-wide Qt attribute that can keep icons out of
    // menus.
    if (m_c.systemVersion.isAtLeast(27)) action->setIconVisibleInMenu(true);
}

// building

std::unique_ptr<QMenu> AppState::buildStatusMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setMinimumWidth(160);
    // During the first launch just this entry, the version and Quit can appear; the activity
    // controls, source, display and settings wait until isFirstLaunch is false.
    if (m_c.updates.updateState() == UpdateManager::UpdateAvailability::available) addUpdateEntry(*menu);
    const bool firstLaunch = m_c.settings.get(SettingsKeys::isFirstLaunch);
    if (!firstLaunch) {
        // Calendar and media controls exclude each other, because one live activity is chosen.
        // Another kind of activity adds nothing here.
        if (m_c.services.hasAnyLiveActivity()) {
            const auto activity = m_c.services.liveActivity();
            if (activity == LiveActivity::isCalendar) addCalendarControls(*menu);
            else if (activity == LiveActivity::isPlaying) addMediaControls(*menu);
        }
        menu->addSeparator();
        if (!m_c.settings.get(SettingsKeys::automaticMusicApp)) addSourceMenu(*menu);
        addDisplayMenu(*menu);
        menu->addSeparator();
    }
    // This directly follows the separator above when the first launch is over. QMenu by default
    // collapses neighbouring separators on screen, but both remain visible actions, so menuJson()
    // lists both.
    menu->addSeparator();
    auto* version = menu->addAction(QString());
    AttributedString{qtTrId("common.version").arg(AppInfo::displayVersion()), {}}.resizingFont(11).applyTo(*version);
    // A label and not a command, hence disabled.
    version->setEnabled(false);
    if (!firstLaunch) {
        addCallbackItem(*menu, qtTrId("menu.settings"), QStringLiteral(","), [this] {
            // The task captures the services and not `this`, so it does not touch AppState when it
            // runs.
            post([&services = m_c.services] { services.openSettings(); });
        });
    }
    menu->addSeparator();
    addQuitItem(*menu, m_c.scheduler);
    return menu;
}

// Adds its own closing separator, so the caller needs none. If the symbol cannot be drawn, the
// entry still appears, without a badge.
void AppState::addUpdateEntry(QMenu& menu)
{
    auto* item = addCallbackItem(menu, qtTrId("common.updateNow"), {}, [this] {
        post([&services = m_c.services] { services.showUpdateWindowIfAvailable(); });
    });
    const double size = m_c.systemVersion.isAtLeast(26) ? 15.5 : 14;
    // The badge keeps its own colours: white on the application's rose.
    auto glyph = SymbolImages::symbolImage(QStringLiteral("1.circle.fill"), size, QFont::DemiBold, 2, Qt::white);
    if (glyph) {
        QImage badge(glyph->size(), QImage::Format_ARGB32_Premultiplied);
        badge.fill(Qt::transparent);
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(ColorAssets::OrvaneRoseColor().color(false));
        painter.setPen(Qt::NoPen);
        // Inset by one pixel on each side to leave room for the smoothed rim: a 30-pixel square
        // gets a 28-pixel circle.
        painter.drawEllipse(QRectF(badge.rect()).adjusted(1, 1, -1, -1));
        painter.drawImage(0, 0, *glyph);
        painter.end();
        badge.setDevicePixelRatio(glyph->devicePixelRatio());
        // Not marked as a mask, since a mask keeps just the alpha and would lose both colours.
        decorate(item, QIcon(QPixmap::fromImage(badge)));
    }
    menu.addSeparator();
}

// Without a next event nothing is added. The handlers hold a copy of the event, so joining or
// dismissing applies to the one shown even if another has become next while the menu was open.
void AppState::addCalendarControls(QMenu& menu)
{
    const auto event = m_c.calendar.nextEventActivity();
    if (!event) return;
    CalendarManager* calendar = &m_c.calendar;
    // Joining needs a meeting whose type is known; an event without one still gets the entries
    // below.
    if (event->meeting && event->meeting->type) {
        const auto service = meetingService(*event->meeting->type);
        auto* join = addCallbackItem(menu, qtTrId("menu.calendar.join").arg(service.name), {},
                                     [calendar, e = *event] { calendar->joinMeeting(e); });
        decorate(join, service.icon);
    }
    // No title means no open entry. A missing picture, by contrast, costs just the icon.
    if (const auto title = m_c.calendar.openInCalendarMenuTitle()) {
        auto* open = addCallbackItem(menu, *title, {}, [this, e = *event] { openInPreferredCalendar(e); });
        if (const auto icon = m_c.calendar.openInCalendarMenuIcon()) {
            const QString path = QStringLiteral(":/Orvane/Resources/images/%1.png").arg(*icon);
            if (QFile::exists(path)) decorate(open, pngIcon(path));
        }
    }
    auto* dismiss = addCallbackItem(menu, qtTrId("menu.calendar.dismissEvent"), {},
                                    [calendar, e = *event] { calendar->dismissEvent(e); });
    decorate(dismiss, symbol(QStringLiteral("xmark.circle.fill"), 13, QFont::Medium));
}

void AppState::openInPreferredCalendar(const CalendarManager::EventModel& event)
{
    m_c.calendar.openEventInPreferredApp(event);
}

// Adds play or pause, next and previous, then at most one extra control, then an entry that opens
// the source. Labels, ticks and enabled states are taken now and stay as they are until the menu
// is next built.
void AppState::addMediaControls(QMenu& menu)
{
    auto& media = m_c.media;
    const MusicApp source = m_c.settings.get(SettingsKeys::musicApp);

    const bool playing = media.isPlaying();
    auto* play = addCallbackItem(menu, qtTrId(playing ? "menu.media.pause" : "menu.media.play"), {}, [this] {
        // Read the source at the moment of the choice; the command may wait on another program.
        const MusicApp app = m_c.settings.get(SettingsKeys::musicApp);
        MediaManager* model = &m_c.media;
        model->playPause(app, model->music(), model->spotify());
    });
    decorate(play, symbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));

    MediaManager* model = &media;
    // With fast forward the label and icon change, but the handler is still nextTrack(), and
    // hasNextSkip() alone decides whether the entry is enabled. The previous entry below follows
    // the same pattern with hasRewind() and hasPreviousSkip().
    auto* next = addCallbackItem(menu, qtTrId(media.hasFastForward() ? "menu.media.forward" : "menu.media.next"), {},
                                 [model] { model->nextTrack(); });
    next->setEnabled(media.hasNextSkip());
    decorate(next, symbol(media.hasFastForward() ? QStringLiteral("goforward.30") : QStringLiteral("forward.end.fill")));

    auto* previous = addCallbackItem(menu, qtTrId(media.hasRewind() ? "menu.media.back" : "menu.media.previous"), {},
                                     [model] { model->previousTrack(); });
    previous->setEnabled(media.hasPreviousSkip());
    decorate(previous,
             symbol(media.hasRewind() ? QStringLiteral("gobackward.15") : QStringLiteral("backward.end.fill")));

    // For the system source, speed takes the place of the user's chosen control. If the media
    // offers speeds but the current one is unknown, neither is added, because the else belongs to
    // this outer test.
    if (source == MusicApp::system && media.hasPlaybackSpeed()) {
        if (const auto speed = media.playbackSpeed()) {
            auto* submenu = new QMenu(&menu);
            submenu->setMinimumWidth(88);
            auto* entry = menu.addMenu(submenu);
            entry->setText(qtTrId("menu.media.speed"));
            submenu->setTitle(entry->text());
            QIcon badge(QPixmap::fromImage(speedBadgeImage(speedLabel(*speed), 13.5)));
            badge.setIsMask(true);
            decorate(entry, badge);
            // The entry is passed along so that setPlaybackSpeed() can redraw its badge after a
            // choice.
            for (double offered : playbackSpeeds(m_c.systemVersion)) addSpeedItem(offered, *submenu, entry);
        }
    } else {
        switch (m_c.settings.get(SettingsKeys::controlChoice)) {
        case ControlType::like:
            if (media.isMusicAppRunning()) {
                auto* like = addCallbackItem(menu, title(ControlType::like), {}, [model] { model->toggleLoved(); });
                like->setEnabled(media.canLove());
                const bool spotify = source == MusicApp::spotify;
                // Spotify gets a heart and other sources a star, filled once the track is loved.
                const QString name = spotify ? (media.isLoved() ? "heart.fill" : "heart")
                                             : (media.isLoved() ? "star.fill" : "star");
                decorate(like, symbol(name, 13, QFont::DemiBold));
            }
            break;
        case ControlType::shuffle:
            // The system source gets no shuffle entry at all, whereas another source that cannot
            // shuffle shows it disabled.
            if (source != MusicApp::system) {
                auto* shuffle = addCallbackItem(menu, title(ControlType::shuffle), {}, [model] { model->toggleShuffle(); });
                shuffle->setEnabled(media.hasShuffle());
                shuffle->setCheckable(true);
                shuffle->setChecked(media.isShuffled());
                decorate(shuffle, symbol(::symbol(ControlType::shuffle), 13, QFont::Medium));
            }
            break;
        case ControlType::repeating:
            if (source != MusicApp::system) {
                auto* repeat = addCallbackItem(menu, title(ControlType::repeating), {}, [model] { model->toggleRepeat(); });
                repeat->setCheckable(true);
                repeat->setChecked(media.isRepeating());
                // The tick follows isRepeating(); repeating a single track is told apart by the
                // icon alone.
                const QString name = media.isRepeatingOne() ? QStringLiteral("repeat.1") : ::symbol(ControlType::repeating);
                decorate(repeat, symbol(name, 13, QFont::Medium));
            }
            break;
        case ControlType::copyLink:
            // The link is copied into the handler, so the choice yields the link of the track
            // shown when the menu was built.
            if (const auto link = media.shareUrl()) {
                auto* copy = addCallbackItem(menu, qtTrId("menu.media.copyLink"), {},
                                             [this, link = *link] { copyToPasteboard(link); });
                decorate(copy, symbol(::symbol(ControlType::copyLink), 13, QFont::Bold));
            }
            break;
        }
    }

    // `name` is the text for the user and `base` the key to the picture. They are set together, so
    // a set `name` means `base` can be dereferenced below.
    std::optional<QString> name, base;
    if (source == MusicApp::system) {
        static const QList<std::tuple<QString, QString>> browsers{
            {QStringLiteral("com.apple.Safari"), QStringLiteral("Safari")},
            {QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome")},
            {QStringLiteral("company.thebrowser.dia"), QStringLiteral("Dia")},
        };
        // Just the listed browsers get an entry. "com.google.Chrome" sets both values to "Chrome",
        // giving the picture "ChromeAppIcon18x18.png"; another identifier leaves both empty.
        if (const auto id = media.appBundleId())
            for (const auto& [browser, label] : browsers)
                if (*id == browser) name = base = label;
    } else {
        // The system source was handled above, so whatever is not music here is Spotify. A player
        // that is not running gets no entry.
        const bool running = source == MusicApp::music ? media.isMusicRunning() : media.isSpotifyRunning();
        if (running) {
            name = title(source);
            base = imageBase(source);
        }
    }
    if (name) {
        auto* show = addCallbackItem(menu, qtTrId("menu.media.showIn").arg(*name), {}, [model] { model->openSourceApp(); });
        decorate(show, namedImage(*base));
    }
}

// The label is rounded but the handler keeps the exact speed: "1.3x" sends 1.25 when 1.25 was
// offered. The entry is held in a QPointer because a menu refresh may delete it, which
// setPlaybackSpeed() then sees as null.
void AppState::addSpeedItem(double speed, QMenu& menu, QAction* parent)
{
    auto* item = addCallbackItem(menu, speedLabel(speed) + QLatin1Char('x'), {},
                                 [this, speed, entry = QPointer<QAction>(parent)] { setPlaybackSpeed(speed, entry); });
    item->setCheckable(true);
    // An exact comparison, so a current speed that is not among those offered leaves the whole
    // list unticked: 1.25 does not tick 1.3.
    item->setChecked(m_c.media.playbackSpeed() && *m_c.media.playbackSpeed() == speed);
}

// buildStatusMenu() calls this just when automaticMusicApp is off, as a manual choice has no place
// otherwise.
void AppState::addSourceMenu(QMenu& menu)
{
    auto* submenu = new QMenu(&menu);
    auto* entry = menu.addMenu(submenu);
    entry->setText(qtTrId("common.source"));
    submenu->setTitle(entry->text());
    for (MusicApp app : {MusicApp::music, MusicApp::spotify, MusicApp::system}) addSourceItem(app, *submenu);
}

void AppState::addSourceItem(MusicApp app, QMenu& menu)
{
    auto* item = addCallbackItem(menu, title(app), {}, [this, app] { selectSource(app); });
    item->setCheckable(true);
    item->setChecked(m_c.settings.get(SettingsKeys::musicApp) == app);
    decorate(item, namedImage(imageBase(app)));
}

void AppState::addDisplayMenu(QMenu& menu)
{
    const auto sections = DisplayMenuOption::sections(m_c.screens);
    auto* submenu = new QMenu(&menu);
    auto* entry = menu.addMenu(submenu);
    entry->setText(qtTrId("common.display"));
    submenu->setTitle(entry->text());
    const DisplayType stored = m_c.settings.get(SettingsKeys::showOnDisplay);
    const auto storedUUID = m_c.settings.get(SettingsKeys::showOnDisplayUUID);
    for (int i = 0; i < sections.size(); ++i) {
        if (i > 0) submenu->addSeparator();
        for (const auto& option : sections[i]) {
            QString label = option.title();
            // Just the first letter is raised, by the rules of the user's locale, and the rest
            // keeps its case. Names of real displays take the other branch and keep their own
            // capitals.
            if (option.kind() == DisplayMenuOption::Kind::displayType && !label.isEmpty())
                label = QLocale().toUpper(label.left(1)) + label.mid(1);
            else label = OutsideText::menuEntry(label);   // the display's own name
            auto* item = addCallbackItem(*submenu, label, {}, [this, option] {
                auto& settings = m_c.settings;
                withAnimation(Animation::spring(0.2, 1.0), [&settings, option] { option.choose(settings); });
            });
            item->setCheckable(true);
            // The stored type and UUID are resolved against the screens present now. If that gives
            // no option, nothing is ticked.
            const auto current = DisplayMenuOption::current(stored, storedUUID,
                                                            DisplayMenuOption::allOptions(m_c.screens), m_c.screens);
            item->setChecked(current && *current == option);
            decorate(item, symbol(option.symbol()));
        }
    }
}

// actions

void AppState::setPlaybackSpeed(double speed, QAction* parent)
{
    // The helper comes first, then the media model, then the badge. A missing connection or a
    // failed send returns before the other two, so both keep the old speed.
    HelperProtocolProxy* helper = m_c.xpc.connection();
    // A speed the helper never received must not show as applied.
    if (!helper || !helper->setPlaybackRate(speed)) {
        qCInfo(lcAppStateMenu) << "The playback speed could not be sent to the helper";
        return;
    }
    m_c.media.setPlaybackSpeed(speed);
    // Null when the entry was deleted by a refresh or none was given; the speed itself has already
    // been applied.
    if (!parent) return;
    parent->setText(qtTrId("menu.media.speed"));
    QIcon badge(QPixmap::fromImage(speedBadgeImage(speedLabel(speed), 13.5)));
    badge.setIsMask(true);
    parent->setIcon(badge);
    if (m_c.systemVersion.isAtLeast(27)) parent->setIconVisibleInMenu(true);
}

// The refresh is requested after the source change, so that what is playing is asked for again and
// not left over from the previous source.
void AppState::selectSource(MusicApp app)
{
    auto& settings = m_c.settings;
    withAnimation(Animation::spring(0.2, 1.0), [&settings, app] { settings.set(SettingsKeys::musicApp, app); });
    m_c.media.refreshNowPlaying();
}

void AppState::copyToPasteboard(const QString& text)
{
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

// From version 26 on the speeds have one decimal and equal their labels. The older quarter steps
// do not: 0.75, 1.25 and 1.75 are labelled 0.8, 1.3 and 1.8.
QList<double> AppState::playbackSpeeds(const SystemVersion& version)
{
    if (version.isAtLeast(26)) return {0.8, 1.0, 1.3, 1.5, 1.8, 2.0};
    return {0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
}

// Rounds up to one decimal: 1.25 becomes 12.5, then 13, then "1.3". The tiny subtraction absorbs
// floating-point excess; a product of 13.000000000000002 would otherwise be raised to 14 and read
// "1.4".
QString AppState::speedLabel(double speed)
{
    // Always a point as the separator, whatever the user's locale.
    const double rounded = std::ceil(speed * 10.0 - 1e-9) / 10.0;
    return QString::number(rounded, 'f', 1);
}

// Draws the label followed by a small cross in plain black; callers mark the icon as a mask, so
// just the shape counts. If the cross cannot be drawn its size is zero and the text stands alone.
QImage AppState::speedBadgeImage(const QString& text, double fontSize)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(fontSize);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();
    const auto cross = SymbolImages::symbolImage(QStringLiteral("xmark"), fontSize - 4.5, QFont::Black, 2, Qt::black);
    // Divided by the pixel ratio to get the same logical units as the text metrics.
    const double sw = cross ? cross->width() / cross->devicePixelRatio() : 0;
    const double sh = cross ? cross->height() / cross->devicePixelRatio() : 0;
    const double height = std::max(th, sh);
    const int scale = 2;
    // Rounded up so that a fractional last column or row is not cut off: a logical width of 28.25
    // needs 56.5 pixels and gets 57.
    QImage image(QSize(int(std::ceil((tw + 0.25 + sw) * scale)), int(std::ceil(height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the coordinates below are logical units and not pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text sits on the bottom edge; the cross is centred a point below the middle.
    painter.drawText(QPointF(0, height - metrics.descent()), text);
    if (cross) {
        // Measured upwards from the bottom edge, then turned into a top coordinate below. With a
        // height of 16 and a cross of 8 this is 3, so the top lies at 16 - 3 - 8 = 5, one below
        // the centred 4.
        const double yUp = (height - sh) * 0.5 - 1.0;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(tw + 0.25, height - yUp - sh, sw, sh), *cross);
    }
    painter.end();
    return image;
}
