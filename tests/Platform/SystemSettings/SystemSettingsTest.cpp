// Which settings program each desktop opens, and that an unknown desktop opens none.
#include "Platform/SystemSettings/SystemSettings.h"

#include <QTest>

using Page = SystemSettings::Page;

class SystemSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("command");
        QTest::newRow("GNOME sound") << "GNOME" << int(Page::sound) << "gnome-control-center sound";
        QTest::newRow("a GNOME flavour, listed second") << "ubuntu:GNOME" << int(Page::display) << "gnome-control-center display";
        QTest::newRow("KDE sound") << "KDE" << int(Page::sound) << "systemsettings kcm_pulseaudio";
        QTest::newRow("KDE display") << "KDE" << int(Page::display) << "systemsettings kcm_kscreen";
        QTest::newRow("Xfce sound") << "XFCE" << int(Page::sound) << "pavucontrol";
        QTest::newRow("Xfce display") << "XFCE" << int(Page::display) << "xfce4-display-settings";
        QTest::newRow("GNOME bluetooth") << "GNOME" << int(Page::bluetooth) << "gnome-control-center bluetooth";
        QTest::newRow("KDE bluetooth") << "KDE" << int(Page::bluetooth) << "systemsettings kcm_bluetooth";
        QTest::newRow("GNOME calendars") << "GNOME" << int(Page::calendars) << "gnome-control-center online-accounts";
        QTest::newRow("no desktop has an accessibility page") << "GNOME" << int(Page::accessibility) << "";
        QTest::newRow("Xfce has no calendars page") << "XFCE" << int(Page::calendars) << "";
        QTest::newRow("unknown desktop") << "Sway" << int(Page::sound) << "";
        QTest::newRow("no desktop") << "" << int(Page::display) << "";
    }
    void commands()
    {
        QFETCH(QString, desktop);
        QFETCH(int, page);
        QFETCH(QString, command);
        const auto cmd = DesktopSystemSettings::command(desktop, Page(page));
        QCOMPARE(cmd ? (QStringList{cmd->program} + cmd->arguments).join(' ') : QString(), command);
    }

    void anUnknownDesktopOpensNothing()
    {
        QProcessEnvironment env;
        env.insert("XDG_CURRENT_DESKTOP", "Sway");
        env.insert("PATH", "/usr/bin:/bin");
        DesktopSystemSettings settings(env);
        QVERIFY(!settings.canOpen(Page::sound));
        QVERIFY(!settings.open(Page::display));
    }

    void pagesByName()
    {
        for (Page page : {Page::sound, Page::display, Page::accessibility, Page::bluetooth, Page::calendars})
            QCOMPARE(SystemSettings::pageNamed(SystemSettings::pageName(page)), page);
        QCOMPARE(SystemSettings::pageNamed("x-apple.systempreferences:com.apple.preference.security"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SystemSettingsTest)
#include "SystemSettingsTest.moc"
