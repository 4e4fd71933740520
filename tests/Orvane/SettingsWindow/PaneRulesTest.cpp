#include "Orvane/App/ShellFixture.h"
#include "Orvane/Settings/Settings.h"
#include "Orvane/SettingsWindow/FocusWaveformOption.h"
#include "Orvane/SettingsWindow/PaneRules.h"

#include <QSet>
#include <QTest>

namespace {
FocusManager::FocusMode mode(const QString& id, std::optional<QString> rawName = std::nullopt,
                             std::optional<QString> nameKey = std::nullopt, const QString& symbol = QStringLiteral("moon.fill"))
{
    return {id, symbol, QStringLiteral("OrvaneIndigoColor"), rawName, nameKey};
}
QVariantMap enabledByValue(const QVariantList& data)
{
    QVariantMap map;
    for (const QVariant& entry : data) map.insert(entry.toMap().value("value").toString(), entry.toMap().value("isEnabled"));
    return map;
}
}

class PaneRulesTest : public QObject {
    Q_OBJECT
private slots:
    void focusOptionIdentityIsTheIdentifier()
    {
        const auto work = FocusWaveformOption::of(mode("work", "Work"));
        const auto workRenamed = FocusWaveformOption::of(mode("work", "Office", std::nullopt, "briefcase.fill"));
        const auto sleep = FocusWaveformOption::of(mode("sleep"));
        QCOMPARE(work, workRenamed);
        QCOMPARE(qHash(work), qHash(workRenamed));
        QVERIFY(!(work == sleep));
        QCOMPARE(FocusWaveformOption::any(), FocusWaveformOption::any());
        QVERIFY(!(FocusWaveformOption::any() == FocusWaveformOption::of(mode(""))));
        QCOMPARE(QSet<FocusWaveformOption>({work, workRenamed, sleep, FocusWaveformOption::any()}).size(), 3);
    }

    void focusOptionTitles_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        QTest::newRow("any") << 0 << QStringLiteral("common.any");
        QTest::newRow("raw name unchanged, before the key") << 1 << QStringLiteral("Deep <b>Work</b>");
        QTest::newRow("name key resolved") << 2 << QStringLiteral("common.focus");
        QTest::newRow("neither") << 3 << QString();
    }
    void focusOptionTitles()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        const QList<FocusWaveformOption> options{
            FocusWaveformOption::any(), FocusWaveformOption::of(mode("a", "Deep <b>Work</b>", "common.focus")),
            FocusWaveformOption::of(mode("b", std::nullopt, "common.focus")), FocusWaveformOption::of(mode("c"))};
        // No catalogue is installed here, so a resolved key reads as itself.
        QCOMPARE(options[which].title(), title);
    }

    void focusSelectionAndMenu()
    {
        const QList<FocusManager::FocusMode> modes{mode("work", "Work"), mode("sleep", "Sleep"), mode("work", "Second")};
        QCOMPARE(FocusWaveformOption::selection(std::nullopt, modes), FocusWaveformOption::any());
        // An unknown identifier reads as any; nothing is written back (the reader gets no store).
        QCOMPARE(FocusWaveformOption::selection(QStringLiteral("gone"), modes), FocusWaveformOption::any());
        // The first of equal identifiers gives the selection and its title.
        QCOMPARE(FocusWaveformOption::selection(QStringLiteral("work"), modes).title(), QStringLiteral("Work"));
        QCOMPARE(FocusWaveformOption::any().storedIdentifier(), std::nullopt);
        QCOMPARE(FocusWaveformOption::of(modes[1]).storedIdentifier(), std::optional<QString>("sleep"));

        QCOMPARE(FocusWaveformOption::menu({}), QList<DropdownMenuItem>{DropdownMenuItem::of("any")});
        QCOMPARE(FocusWaveformOption::menu(modes.mid(0, 2)),
                 (QList<DropdownMenuItem>{DropdownMenuItem::of("any"), DropdownMenuItem::separator(),
                                          DropdownMenuItem::of("mode:work"), DropdownMenuItem::of("mode:sleep")}));
        // A mode whose identifier is "any" stays a mode.
        QCOMPARE(FocusWaveformOption::identifierOfToken(FocusWaveformOption::of(mode("any")).token()),
                 std::optional<QString>("any"));
        QCOMPARE(FocusWaveformOption::identifierOfToken("any"), std::nullopt);
    }

    void displayModes_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<CalendarDisplayMode>("reads");
        QTest::newRow("missing") << QVariantMap{} << CalendarDisplayMode::both;
        QTest::newRow("live activity") << QVariantMap{{"c1", "liveActivity"}} << CalendarDisplayMode::liveActivity;
        QTest::newRow("expanded view") << QVariantMap{{"c1", "expandedView"}} << CalendarDisplayMode::expandedView;
        QTest::newRow("both stored") << QVariantMap{{"c1", "both"}} << CalendarDisplayMode::both;
        QTest::newRow("unknown text") << QVariantMap{{"c1", "LiveActivity"}} << CalendarDisplayMode::both;
        QTest::newRow("not a text") << QVariantMap{{"c1", 3}} << CalendarDisplayMode::both;
    }
    void displayModes()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(CalendarDisplayMode, reads);
        QCOMPARE(PaneRules::displayMode(stored, "c1"), reads);
    }

    void displayModeWritesKeepOtherEntries()
    {
        const QVariantMap stored{{"c1", "junk"}, {"c2", "expandedView"}};
        QCOMPARE(PaneRules::withDisplayMode(stored, "c1", CalendarDisplayMode::liveActivity),
                 (QVariantMap{{"c1", "liveActivity"}, {"c2", "expandedView"}}));
        QCOMPARE(PaneRules::withDisplayMode(stored, "c2", CalendarDisplayMode::both), (QVariantMap{{"c1", "junk"}}));
        QCOMPARE(PaneRules().displayModeMenu(),
                 DropdownMenuItem::toList({DropdownMenuItem::of("both"), DropdownMenuItem::separator(),
                                           DropdownMenuItem::of("liveActivity"), DropdownMenuItem::of("expandedView")}));
    }

    void excludedSet()
    {
        QStringList excluded{"gone"};
        excluded = PaneRules::withIncluded(excluded, "c1", false);
        excluded = PaneRules::withIncluded(excluded, "c1", true);
        excluded = PaneRules::withIncluded(excluded, "c1", false);
        excluded = PaneRules::withIncluded(excluded, "c1", false);
        // Unticked twice after a re-tick: once in the set; another calendar's entry stays.
        QCOMPARE(excluded, (QStringList{"gone", "c1"}));
        QCOMPARE(PaneRules::withIncluded(excluded, "c1", true), QStringList{"gone"});
    }

    void gatedBindings_data()
    {
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("granted");
        using P = PaneRules::Permission;
        QTest::newRow("audio not determined") << int(P::audioCapture) << 0 << false;
        QTest::newRow("audio denied") << int(P::audioCapture) << 1 << false;
        QTest::newRow("audio authorized") << int(P::audioCapture) << 2 << true;
        QTest::newRow("calendar write only") << int(P::calendar) << 4 << false;
        QTest::newRow("calendar denied") << int(P::calendar) << 2 << false;
        QTest::newRow("calendar full") << int(P::calendar) << 3 << true;
        QTest::newRow("location when in use") << int(P::location) << 4 << false;
        QTest::newRow("location restricted") << int(P::location) << 1 << false;
        QTest::newRow("location authorised") << int(P::location) << 3 << true;
    }
    void gatedBindings()
    {
        QFETCH(int, permission);
        QFETCH(int, status);
        QFETCH(bool, granted);
        QCOMPARE(PaneRules::isGranted(PaneRules::Permission(permission), status), granted);
        // The stored value shows only with the permission, and a write is kept only then.
        QCOMPARE(PaneRules::gatedValue(true, granted), granted);
        QCOMPARE(PaneRules::gatedValue(false, granted), false);
        QCOMPARE(PaneRules::storesGatedWrite(granted), granted);
    }

    void locationFlagsAndTarget()
    {
        using F = PaneRules::LocationFlags;
        F flags;
        flags = PaneRules::writeLocationFlag(flags, false, true);
        QCOMPARE(flags, (F{true, false}));
        flags = PaneRules::writeLocationFlag(flags, true, true);
        QCOMPARE(flags, (F{false, true}));
        QCOMPARE(PaneRules::writeLocationFlag(flags, false, false), (F{false, true}));
        QCOMPARE(PaneRules::writeLocationFlag(flags, true, false), (F{false, false}));
        QCOMPARE(PaneRules::calendarLocationTarget(true), LocationPermissionTarget::notifyWhenTimeToLeave);
        QCOMPARE(PaneRules::calendarLocationTarget(false), LocationPermissionTarget::showWeatherOnEmptyDay);
    }

    void noteMembers_data()
    {
        QTest::addColumn<PaneRules::Note>("note");
        QTest::addColumn<PaneRules::Permission>("permission");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("grantedSetting");
        QTest::addColumn<QString>("symbol");
        using N = PaneRules::Note;
        using P = PaneRules::Permission;
        QTest::newRow("now playing") << N::nowPlayingAudio << P::audioCapture << "isShowingAudioPermission"
                                     << "useLiveWaveform" << "waveform.circle.fill";
        QTest::newRow("lock screen calendar") << N::lockScreenCalendar << P::calendar << "isShowingCalendarPermission"
                                              << QString() << QString();
        QTest::newRow("lock screen location") << N::lockScreenLocation << P::location << "isShowingWeatherPermission"
                                              << "allowWeatherWidgetWhenLocked" << "location.fill";
        QTest::newRow("calendar calendar") << N::calendarCalendar << P::calendar << "isShowingCalendarPermission"
                                           << QString() << QString();
        QTest::newRow("calendar empty day") << N::calendarEmptyDayLocation << P::location
                                            << "isShowingEmptyDayWeatherPermission" << "showWeatherOnEmptyDay" << "location.fill";
        QTest::newRow("calendar time to leave") << N::calendarTimeToLeaveLocation << P::location
                                                << "isShowingTimeToLeaveWeatherPermission" << "notifyWhenTimeToLeave"
                                                << "location.fill";
    }
    void noteMembers()
    {
        QFETCH(PaneRules::Note, note);
        QFETCH(PaneRules::Permission, permission);
        QFETCH(QString, flag);
        QFETCH(QString, grantedSetting);
        QFETCH(QString, symbol);
        const auto member = PaneRules::noteMember(note);
        QCOMPARE(member.permission, permission);
        QCOMPARE(member.presentationFlag, flag);
        QCOMPARE(member.grantedSetting, grantedSetting);
        QCOMPARE(member.grantedSymbol, symbol);
        const bool hasGrantedForm = !member.grantedSetting.isEmpty();
        QCOMPARE(member.grantedDescription.isEmpty(), !hasGrantedForm);
        // The form: missing without the permission, the icon only with a granted form that is on.
        QCOMPARE(PaneRules::noteForm(false, hasGrantedForm, true), PaneRules::NoteForm::missing);
        QCOMPARE(PaneRules::noteForm(true, hasGrantedForm, true),
                 hasGrantedForm ? PaneRules::NoteForm::granted : PaneRules::NoteForm::none);
        QCOMPARE(PaneRules::noteForm(true, hasGrantedForm, false), PaneRules::NoteForm::none);
    }

    void cardAction_data()
    {
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<int>("status");
        QTest::addColumn<PaneRules::CardAction>("action");
        using A = PaneRules::CardAction;
        QTest::newRow("never asked, undecided") << false << 0 << A::ask;
        QTest::newRow("asked, undecided") << true << 0 << A::openSettings;
        // Decided before the card was ever used: asking again would do nothing.
        QTest::newRow("denied earlier, never asked here") << false << 2 << A::openSettings;
        QTest::newRow("audio denied without a request") << false << 1 << A::openSettings;
        QTest::newRow("asked and denied") << true << 2 << A::openSettings;
    }
    void cardAction()
    {
        QFETCH(bool, prompted);
        QFETCH(int, status);
        QFETCH(PaneRules::CardAction, action);
        QCOMPARE(PaneRules::cardAction(prompted, status), action);
    }

    void segmentEnablement_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("format");
        QTest::addColumn<bool>("like");
        QTest::addColumn<QString>("likeSymbol");
        QTest::newRow("automatic, system") << true << "system" << true << true << "star.fill";
        QTest::newRow("music") << false << "music" << true << true << "star.fill";
        QTest::newRow("spotify") << false << "spotify" << false << true << "heart.fill";
        QTest::newRow("system") << false << "system" << false << false << "heart.fill";
    }
    void segmentEnablement()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, app);
        QFETCH(bool, format);
        QFETCH(bool, like);
        QFETCH(QString, likeSymbol);
        ShellFixture fixture;
        fixture.settings->set(SettingsKeys::automaticMusicApp, automatic);
        fixture.settings->set(SettingsKeys::musicApp, *enumFromRawValue<MusicApp>(app));
        SettingsPickerData data;
        const QVariantMap badges = enabledByValue(data.pickerData("NowPlayingTitleBadge"));
        QCOMPARE(badges.value("none").toBool(), true);
        QCOMPARE(badges.value("explicit").toBool(), true);
        QCOMPARE(badges.value("format").toBool(), format);
        const QVariantList controls = data.pickerData("ControlType");
        const QVariantMap controlEnabled = enabledByValue(controls);
        for (const char* c : {"like", "shuffle", "repeating"}) QCOMPARE(controlEnabled.value(c).toBool(), like);
        QCOMPARE(controlEnabled.value("copyLink").toBool(), true);
        QCOMPARE(controls.first().toMap().value("symbol").toString(), likeSymbol);
    }

    void adjusters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("idle") << "idleDuration" << 0.0 << 10.0 << 1.0 << 0 << "s";
        QTest::newRow("peek") << "peekDuration" << 1.0 << 6.0 << 1.0 << 0 << "s";
        QTest::newRow("focus") << "focusDuration" << 2.5 << 6.0 << 0.5 << 1 << "s";
        QTest::newRow("keep awake") << "keepAwake" << 0.0 << 30.0 << 5.0 << 0 << "m";
        QTest::newRow("hide idle") << "hideIdleDuration" << 0.0 << 15.0 << 5.0 << 0 << "m";
        QTest::newRow("offset") << "nowPlayingWidgetOffset" << -50.0 << 50.0 << 10.0 << 0 << "px";
        QTest::newRow("before event") << "timeBeforeEvent" << 5.0 << 30.0 << 5.0 << 0 << "m";
        QTest::newRow("buffer") << "timeToLeaveBuffer" << 5.0 << 15.0 << 5.0 << 0 << "m";
        QTest::newRow("leave duration") << "timeToLeaveDuration" << 2.0 << 10.0 << 1.0 << 0 << "s";
        QTest::newRow("calendar peek") << "calendarPeekDuration" << 1.0 << 6.0 << 1.0 << 0 << "s";
    }
    void adjusters()
    {
        QFETCH(QString, key);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, step);
        QFETCH(int, decimals);
        QFETCH(QString, suffix);
        const auto adjuster = PaneRules::adjuster(key);
        QVERIFY(adjuster);
        QCOMPARE(adjuster->lower, lower);
        QCOMPARE(adjuster->upper, upper);
        QCOMPARE(adjuster->step, step);
        QCOMPARE(adjuster->decimalPlaces, decimals);
        QCOMPARE(adjuster->suffix, suffix);
    }

    void formatSymbolCacheKey()
    {
        QCOMPARE(PaneRules::formatSymbolCacheKey("apple.music.lossless"), QStringLiteral("apple.music.lossless|13.5|0.4|2|true"));
        QCOMPARE(PaneRules::formatSymbolCacheKey("dolby.logo"), QStringLiteral("dolby.logo|13.5|0.23|2|true"));
    }

    void sunrise_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("de_DE") << "de_DE" << "06:20";
        QTest::newRow("en_US") << "en_US" << "6 AM";
    }
    void sunrise()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QTimeZone berlin("Europe/Berlin");
        const QDateTime now(QDate(2026, 12, 14), QTime(17, 45), berlin);
        const QDateTime date = PaneRules::previewSunriseDate(now);
        QCOMPARE(date, QDateTime(QDate(2026, 12, 14), QTime(6, 20), berlin));
        QCOMPARE(PaneRules::previewSunriseTimeText(date, QLocale(locale)), text);
    }
};

QTEST_GUILESS_MAIN(PaneRulesTest)
#include "PaneRulesTest.moc"
