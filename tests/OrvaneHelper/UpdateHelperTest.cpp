/*
 * Puts archives, paths, keys and disk states before the update helper and checks its answer
 * together with what is left on disk. One large table covers refusals: each row's setup alters a
 * fresh installation and the arguments, then a shared body installs and compares the text, folder
 * snapshots, staged files and events. A refusal must give one reply and nothing more, while a
 * success goes on to release and quit. Replies come through a callback, so the tests run the event
 * loop until the reply or a later event shows.
 */
#include "OrvaneHelper/UpdateArchive.h"
#include "OrvaneHelper/UpdateHelper.h"
#include "OrvaneHelper/UpdateFixtures.h"

#include <QtTest>

#include <archive_entry.h>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

using namespace UpdateFixtures;

namespace {
struct Answer {
    // Stays false when no reply came in time. Without it, a timeout would look like a success,
    // since failed also starts as false.
    bool done = false;
    bool failed = false;
    QString text;
};

// What a row may change before the install: paths, the key, the files on disk.
struct Case {
    // A reference, so a setup works on the same folders the test later inspects, and the
    // installation has to outlive the case.
    Installation& installation;
    QString zipPath;
    QString appPath;
    // The helper is built from this after the setup has run; changes made later would not reach
    // it.
    UpdateHelper::Options options;
};
using Setup = std::function<void(Case&)>;

// exists() follows links and says no for one whose target is gone, so the link itself is asked
// about as well.
bool present(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }
}
// Lets the test table store a function in a column and fetch it again by type.
Q_DECLARE_METATYPE(Setup)

class UpdateHelperTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_markers;
    QList<QString> m_events;

    Answer install(UpdateHelper& helper, const QString& zipPath, const QString& appPath)
    {
        Answer answer;
        helper.installUpdateWithZipPath(zipPath, appPath, [&](bool failed, const QString& text) {
            answer = {true, failed, text};
            // Kept in the same list as release and quit, so one comparison checks that all three
            // came and in which order.
            m_events.append(QStringLiteral("reply"));
        });
        // The result is dropped because the caller can tell a timeout from an answer whose done is
        // still false.
        [[maybe_unused]] const bool done = QTest::qWaitFor([&] { return answer.done; }, 30000);
        return answer;
    }

    UpdateHelper::Options recording(UpdateHelper::Options options)
    {
        // These callbacks only take notes, so the test process carries on after the helper has
        // asked to quit.
        options.releaseName = [this] { m_events.append(QStringLiteral("release")); };
        options.quit = [this] { m_events.append(QStringLiteral("quit")); };
        return options;
    }

    QStringList markers(const QString& prefix) const
    {
        return QDir(m_markers.path()).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_markers.isValid());
        qputenv("ORVANE_STANDIN_MARKERS", QFile::encodeName(m_markers.path()));
        // Reading a file that cannot be opened gives empty bytes. Checked here, a wrong path stops
        // the run at once instead of turning up later as a program that will not start.
        QVERIFY(!standIn().isEmpty());
    }

    void init() { m_events.clear(); }

    void installsAVerifiedArchiveAndStartsTheNewVersion()
    {
        Installation installation;
        // Modes wider than an installation needs are narrowed: nothing the user's alone to change turns writable by others.
        const QList<Entry> entries = appEntries("Orvane.app", 2, standIn())
            + QList<Entry>{Entry{"Orvane.app/share/", 040777, {}}, fileEntry("Orvane.app/share/data", "x", 0100666),
                           fileEntry("Orvane.app/bin/tool", "x", 0101777)};
        installation.stage(zip(entries));
        UpdateHelper helper(recording(installation.options()));

        const Answer answer = install(helper, installation.zipPath(), installation.app());
        QVERIFY(answer.done);
        QCOMPARE(answer.failed, false);
        QCOMPARE(answer.text, QString());
        // The folder is read only after quit: following its reply, the helper may still put the
        // old version back if the new one cannot start.
        QTRY_COMPARE_WITH_TIMEOUT(m_events, (QStringList{"reply", "release", "quit"}), 15000);

        QCOMPARE(read(installation.app() + "/bundle.json"), bundleJson(2));
        QCOMPARE(read(installation.app() + "/bin/Orvane"), standIn());
        QVERIFY(QFileInfo(installation.app() + "/bin/Orvane").isExecutable());
        // Snapshot values begin with the octal mode. The folder goes from 40777 to 40755, the data
        // file from 100666 to 100644, and the tool from 101777 to 100755, losing its sticky bit
        // too.
        const auto installed = snapshot(installation.app());
        QVERIFY(installed.value("share").startsWith("40755:"));
        QVERIFY(installed.value("share/data").startsWith("100644:"));
        QVERIFY(installed.value("bin/tool").startsWith("100755:"));
        QVERIFY(installed.value("bin/Orvane").startsWith("100755:"));
        QCOMPARE(installation.leftovers(), QStringList());
        QVERIFY(!present(installation.zipPath()));
        QVERIFY(!present(installation.zipPath() + ".sig"));
        // The stored result is a word of its own here, whereas the reply's text is empty on
        // success. After a refusal the two are equal.
        QCOMPARE(helper.lastResult(), QStringLiteral("success"));
        // Started from the new folder, by its path.
        QTRY_COMPARE_WITH_TIMEOUT(markers("started-2-").size(), 1, 10000);
        // A start from the old folder would have left a marker for build 1.
        QCOMPARE(markers("started-1-").size(), 0);
    }

    void trustsTheKeyTheBuildWasConfiguredWith()
    {
        // The build tree's test pair: its public half went in through the build setting.
        const KeyPair buildKey(QStringLiteral(UPDATE_TEST_PRIVATE_KEY));
        // A PEM file that is missing or unreadable leaves the key null, which would make the next
        // comparison meaningless.
        QVERIFY(buildKey.isValid());
        QCOMPARE(UpdateHelper::compiledPublicKey(), buildKey.publicKey());

        Installation installation;
        installation.stage(zip(appEntries("Orvane.app", 2, standIn())), buildKey);
        auto options = recording(installation.options());
        // The fixture fills in the key made for this run, so it is replaced by the compiled one to
        // match the archive's signer.
        options.publicKey = UpdateHelper::compiledPublicKey();
        UpdateHelper helper(options);
        const Answer answer = install(helper, installation.zipPath(), installation.app());
        QCOMPARE(answer.failed, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 15000);
        QCOMPARE(read(installation.app() + "/bundle.json"), bundleJson(2));
    }

    void refusesAndLeavesTheInstallationAsItWas_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("expected");   // %zip and %app stand for the paths sent
        // False for rows turned down over the paths or the installed version, where the staged
        // files must stay. From the signature check on, a refused archive and its signature are
        // deleted.
        QTest::addColumn<bool>("zipRemoved");

        const QByteArray program = standIn();
        // Captured by value, because the setups are stored in the table and run after this
        // function has returned.
        const auto good = [program] { return appEntries("Orvane.app", 2, program); };
        const auto staged = [](QList<Entry> entries) {
            // The zip is built when the row runs, as only then is there an installation with a key
            // to sign it.
            return [entries](Case& c) { c.installation.stage(zip(entries)); };
        };
        const QString extraction = QStringLiteral("ditto failed: ");

        // The other folder has a bundle.json of its own, so it is refused for being a different
        // place, not for being incomplete.
        QTest::newRow("wrong target") << Setup([good](Case& c) {
            c.installation.stage(zip(good()));
            c.appPath = c.installation.root.filePath("Applications/Other.app");
            write(c.appPath + "/bundle.json", bundleJson(1));
        }) << "Update target is not this installation: %app" << false;
        // The configured installation is a link to the real folder, and the request names a third
        // path that does not exist. The answer must quote the path as it was sent.
        QTest::newRow("target named through a link") << Setup([good](Case& c) {
            c.installation.stage(zip(good()));
            c.options.installation = c.installation.root.filePath("Applications/Linked.app");
            QFile::link(c.installation.app(), c.options.installation);
            c.appPath = c.installation.root.filePath("Applications/Elsewhere.app");
        }) << "Update target is not this installation: %app" << false;
        QTest::newRow("target without bundle.json") << Setup([good](Case& c) {
            c.installation.stage(zip(good()));
            QFile::remove(c.installation.app() + "/bundle.json");
        }) << "This installation cannot be updated in place." << false;
        // The signature is good and lies beside the zip, which leaves the location as the only
        // reason to refuse.
        QTest::newRow("zip outside the staging folder") << Setup([good](Case& c) {
            c.zipPath = c.installation.root.filePath("Downloads/Orvane-2.zip");
            c.installation.stage(zip(good()), c.zipPath);
        }) << "Update zip is not in the staging folder: %zip" << false;
        // The text of this path begins with the staging folder, so comparing prefixes would accept
        // it, yet the ".." leads to the folder above.
        QTest::newRow("zip path that climbs out of the staging folder") << Setup([good](Case& c) {
            c.installation.stage(zip(good()), c.installation.root.filePath("data/Orvane/Orvane-2.zip"));
            c.zipPath = c.installation.staging() + "/../Orvane-2.zip";
        }) << "Update zip is not in the staging folder: %zip" << false;
        // The link sits in the staging folder but its archive does not. The signature is copied
        // next to the link so that a missing one cannot be the cause.
        QTest::newRow("zip that is a link") << Setup([good](Case& c) {
            const QString real = c.installation.root.filePath("real.zip");
            c.installation.stage(zip(good()), real);
            QFile::link(real, c.zipPath);
            QFile::copy(real + ".sig", c.zipPath + ".sig");
        }) << "Update zip is not in the staging folder: %zip" << false;
        // Only a signature of the right length, 64 bytes, is there. The missing zip is reported
        // first and the signature file stays.
        QTest::newRow("missing zip") << Setup([](Case& c) {
            write(c.zipPath + ".sig", QByteArray(64, 'x'));
        }) << "Update zip missing at path: %zip" << false;
        QTest::newRow("missing signature") << Setup([good](Case& c) {
            c.installation.stage(zip(good()));
            QFile::remove(c.zipPath + ".sig");
        }) << "Update signature is missing or invalid." << true;
        // Staging signs build 3, then the zip alone is overwritten with build 2. The signature is
        // genuine but belongs to other bytes.
        QTest::newRow("signature of another archive") << Setup([good, program](Case& c) {
            c.installation.stage(zip(appEntries("Orvane.app", 3, program)));
            write(c.zipPath, zip(good()));
        }) << "Update signature is missing or invalid." << true;
        QTest::newRow("signature by another key") << Setup([good](Case& c) {
            c.installation.stage(zip(good()));
            c.options.publicKey = KeyPair().publicKey();
        }) << "Update signature is missing or invalid." << true;
        // With an empty key the check must refuse the archive, not be skipped.
        QTest::newRow("no key in the build") << Setup([good](Case& c) {
            c.installation.stage(zip(good()));
            c.options.publicKey.clear();
        }) << "Update signature is missing or invalid." << true;
        // The closing record takes 22 bytes, so cutting 40 also removes the last 18 of the
        // directory. Signing happens after the cut, so the signature holds and unpacking is what
        // fails.
        QTest::newRow("archive without its directory") << Setup([good](Case& c) {
            QByteArray bytes = zip(good());
            bytes.chop(40);
            c.installation.stage(bytes);
        }) << extraction + "*" << true;
        QTest::newRow("archive cut short") << Setup([good](Case& c) {
            const QByteArray bytes = zip(good());
            c.installation.stage(bytes.left(bytes.size() / 2));
        }) << extraction + "*" << true;
        QTest::newRow("archive with a damaged entry") << Setup([good](Case& c) {
            QByteArray bytes = zip(good());
            // The first match is the name in the entry's own header. That name ends 10 bytes on
            // and the data follows directly, so 20 lands 10 bytes into the program.
            bytes[bytes.indexOf("bin/Orvane") + 20] ^= 0x5a;   // inside the program's bytes: its checksum fails
            c.installation.stage(bytes);
        }) << extraction + "*" << true;
        QTest::newRow("../x") << Setup(staged(good() + QList<Entry>{fileEntry("../x", "out")}))
                              << extraction + "../x: path climbs out of the folder" << true;
        // Points to a place where a write would succeed, so an entry let through would leave a
        // file to find. The process id keeps parallel runs apart.
        const QByteArray absolute = "/tmp/orvane-update-escape-" + QByteArray::number(QCoreApplication::applicationPid());
        QTest::newRow("/etc/x") << Setup(staged(good() + QList<Entry>{fileEntry(absolute, "out")}))
                                << extraction + QString::fromUtf8(absolute) + ": absolute path" << true;
        QTest::newRow("link to /") << Setup(staged(good() + QList<Entry>{symlinkEntry("Orvane.app/root", "/")}))
                                   << extraction + "Orvane.app/root: link to a place outside the folder" << true;
        // Counted from the link's folder, bin: the first ".." reaches the application folder, the
        // second the archive's top, and the third leaves it.
        QTest::newRow("link that climbs out")
            << Setup(staged(good() + QList<Entry>{symlinkEntry("Orvane.app/bin/up", "../../../outside")}))
            << extraction + "Orvane.app/bin/up: link to a place outside the folder" << true;
        // This target stays inside the archive, two levels up and down into the neighbour. It is
        // refused because the limit is the application's own folder.
        QTest::newRow("link to a folder beside the application")
            << Setup(staged(good() + appEntries("Other.app", 2, program)
                            + QList<Entry>{symlinkEntry("Orvane.app/bin/other", "../../Other.app")}))
            << extraction + "Orvane.app/bin/other: link to a place outside the folder" << true;
        QTest::newRow("device node") << Setup(staged(good() + QList<Entry>{Entry{"Orvane.app/disk", 060600, {}}}))
                                     << extraction + "Orvane.app/disk: not a file, folder or link" << true;
        QTest::newRow("set-user bit") << Setup(staged(good() + QList<Entry>{fileEntry("Orvane.app/bin/su", "x", 0104755)}))
                                      << extraction + "Orvane.app/bin/su: set-user or set-group bit" << true;
        // Two levels down and three up ends above the top. The expected text also lacks the escape
        // and bell characters, which must not reach whoever displays the message.
        QTest::newRow("control characters in a name")
            << Setup(staged(good() + QList<Entry>{fileEntry("Orvane.app/\x1b[2Jx\x07/../../../y", "x")}))
            << extraction + "Orvane.app/[2Jx/../../../y: path climbs out of the folder" << true;
        // The entry holds one byte but its headers claim 0xF0000000, or 3.75 GiB, so the limit is
        // tested without unpacking gigabytes.
        QTest::newRow("over-size") << Setup(staged(good() + QList<Entry>{Entry{"Orvane.app/big", 0100644, "x", 0xF0000000u}}))
                                   << extraction + "Orvane.app/big: the archive unpacks to more than 2 GiB" << true;
        // The application lies one folder down, and only the archive's top level counts.
        QTest::newRow("no .app") << Setup(staged(QList<Entry>{folderEntry("Folder")} + appEntries("Folder/Orvane.app", 2, program)))
                                 << "No .app found in update archive" << true;
        // The link stays within the archive and so passes unpacking; it is turned down afterwards
        // because a real folder is needed.
        QTest::newRow(".app that is a link")
            << Setup(staged(appEntries("Real", 2, program) + QList<Entry>{symlinkEntry("Orvane.app", "Real")}))
            << "No .app found in update archive" << true;
        QTest::newRow("wrong identifier") << Setup(staged(appEntries("Orvane.app", 2, program, "com.example.Other")))
                                          << "Failed to resolve bundle identifier for updated app." << true;
        // The first three entries are the folder, bundle.json and bin, so both programs are left
        // out.
        QTest::newRow("missing bin/Orvane") << Setup(staged(appEntries("Orvane.app", 2, program).mid(0, 3)))
                                            << "Failed to resolve bundle identifier for updated app." << true;
        QList<Entry> notExecutable = good();
        // Index 3 is the main program in the fixed order the entries are built in; changing that
        // order would alter a different file here.
        notExecutable[3].mode = 0100644;
        QTest::newRow("bin/Orvane not executable") << Setup(staged(notExecutable))
                                                   << "Failed to resolve bundle identifier for updated app." << true;
        // The installed build is also 1, so an equal number is refused just like a lower one.
        QTest::newRow("same build replayed") << Setup(staged(appEntries("Orvane.app", 1, program)))
                                             << "Update is not newer than the installed version." << true;
        // A build number no integer holds is unreadable (and named in the log), never converted.
        const auto outOfRange = [](const QByteArray& number) {
            // Called from inside the setups, so the warning is expected in the row that causes it.
            // QtTest fails a row in which an expected message never comes.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bundle.json.* gives a build number out of range"));
            return "{\"bundleIdentifier\":\"com.pruvelkaston.Orvane\",\"build\":" + number + "}";
        };
        QTest::newRow("installed build beyond any integer") << Setup([good, outOfRange](Case& c) {
            c.installation.stage(zip(good()));
            write(c.installation.app() + "/bundle.json", outOfRange("1e300"));
        }) << "This installation cannot be updated in place." << false;
        // The middle value is 2 to the power 63, one more than a signed 64-bit integer can hold;
        // the others lie far beyond either end.
        for (const QByteArray& number : {QByteArray("1e300"), QByteArray("9223372036854775808"), QByteArray("-1e300")}) {
            QTest::newRow(("update build " + number).constData()) << Setup([good, number, outOfRange](Case& c) {
                QList<Entry> update = good();
                update[1] = fileEntry("Orvane.app/bundle.json", outOfRange(number));
                c.installation.stage(zip(update));
            }) << "Failed to resolve bundle identifier for updated app." << true;
        }
    }

    void refusesAndLeavesTheInstallationAsItWas()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, expected);
        QFETCH(bool, zipRemoved);

        Installation installation;
        Case c{installation, installation.zipPath(), installation.app(), installation.options()};
        // Runs before the snapshot, the helper and the folder watch, since it may alter the
        // installation, the options and what lies beside it.
        setup(c);
        const auto before = snapshot(installation.app());
        const bool zipWasThere = present(c.zipPath);
        const bool signatureWasThere = present(c.zipPath + ".sig");
        UpdateHelper helper(recording(c.options));
        // What is made beside the installation, noted by the kernel as it happens.
        const int beside = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Set up after the setup has run, because some rows create folders or links right here and
        // those must not be counted.
        QVERIFY(beside >= 0 && ::inotify_add_watch(beside, QFile::encodeName(installation.apps()).constData(), IN_CREATE) >= 0);

        const Answer answer = install(helper, c.zipPath, c.appPath);
        char events[4096];
        // The descriptor does not block, so with nothing created the read fails at once and this
        // is false.
        const bool madeBeside = ::read(beside, events, sizeof events) > 0;
        ::close(beside);
        QVERIFY(answer.done);
        QVERIFY(answer.failed);
        expected.replace("%zip", c.zipPath).replace("%app", c.appPath);
        // A trailing star marks rows where only the prefix is fixed and the reason after it is
        // free.
        if (expected.endsWith(u'*')) {
            QVERIFY2(answer.text.startsWith(expected.chopped(1)), qPrintable(answer.text));
            // The expected text still includes its star, so with a prefix of 14 characters the
            // answer needs at least 16.
            QVERIFY2(answer.text.size() > expected.size(), "the reason follows the prefix");
        } else {
            QCOMPARE(answer.text, expected);
        }
        QCOMPARE(snapshot(installation.app()), before);
        QCOMPARE(installation.leftovers(), QStringList());
        // An archive is checked where it was staged: an unsigned one is never copied beside the installation.
        if (answer.text == QLatin1String("Update signature is missing or invalid.")) QVERIFY(!madeBeside);
        // A file is expected only if it was there before and the row does not remove it. With the
        // signature missing from the start, for example, both sides are false.
        QCOMPARE(present(c.zipPath), zipWasThere && !zipRemoved);
        QCOMPARE(present(c.zipPath + ".sig"), signatureWasThere && !zipRemoved);
        QVERIFY(!present(QStringLiteral("/tmp/orvane-update-escape-%1").arg(QCoreApplication::applicationPid())));
        QVERIFY(!helper.isInstalling());
        QCOMPARE(helper.lastResult(), answer.text);
        // After a refusal neither release nor quit may follow, so the running application keeps
        // its name and goes on.
        QCOMPARE(m_events, QStringList{"reply"});
    }

    // Entries a zip cannot carry but another archive could: checked all the same.
    void checksEveryEntryBeforeWritingIt_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QByteArray>("hardlink");
        QTest::addColumn<QByteArray>("symlink");
        QTest::addColumn<bool>("refused");

        QTest::newRow("plain file") << QByteArray("A.app/f") << uint(0100644) << QByteArray() << QByteArray() << false;
        // A hard link names its target from the archive's top, as entry names do, while a symbolic
        // link's target starts at the folder holding the link.
        QTest::newRow("hard link inside") << QByteArray("A.app/h") << uint(0100644) << QByteArray("A.app/f")
                                          << QByteArray() << false;
        QTest::newRow("hard link out") << QByteArray("A.app/h") << uint(0100644) << QByteArray("../../etc/passwd")
                                       << QByteArray() << true;
        QTest::newRow("hard link to an absolute name") << QByteArray("A.app/h") << uint(0100644)
                                                       << QByteArray("/etc/passwd") << QByteArray() << true;
        QTest::newRow("link inside") << QByteArray("A.app/lib/current") << uint(0120777) << QByteArray()
                                     << QByteArray("../bin") << false;
        // Two steps up from lib/x reach the application folder and the single dot changes nothing,
        // so this ends at bin/tool inside it.
        QTest::newRow("link up from a folder, inside") << QByteArray("A.app/lib/x/current") << uint(0120777)
                                                       << QByteArray() << QByteArray("../../bin/./tool") << false;
        // Read as plain text this ends at A.app/x, inside. If d/l1 is itself a link, though, the
        // ".." steps start from wherever it leads, so climbing after a name is refused.
        QTest::newRow("link that climbs after another link") << QByteArray("A.app/l2") << uint(0120777)
                                                             << QByteArray() << QByteArray("d/l1/../../x") << true;
        QTest::newRow("top-level link out of the archive") << QByteArray("A.app") << uint(0120777) << QByteArray()
                                                           << QByteArray("../x") << true;
        // The leading dot is no level of its own. The target is therefore y beside A.app, outside
        // the application.
        QTest::newRow("link under a dot folder") << QByteArray("./A.app/x") << uint(0120777) << QByteArray()
                                                 << QByteArray("../y") << true;
        QTest::newRow("socket") << QByteArray("A.app/s") << uint(0140600) << QByteArray() << QByteArray() << true;
        QTest::newRow("fifo") << QByteArray("A.app/p") << uint(010600) << QByteArray() << QByteArray() << true;
        QTest::newRow("character device") << QByteArray("A.app/c") << uint(020600) << QByteArray() << QByteArray()
                                          << true;
        // The bit 02000 is refused on folders as well as on files.
        QTest::newRow("set-group folder") << QByteArray("A.app/g") << uint(042755) << QByteArray() << QByteArray()
                                          << true;
    }

    void checksEveryEntryBeforeWritingIt()
    {
        QFETCH(QByteArray, name);
        QFETCH(uint, mode);
        QFETCH(QByteArray, hardlink);
        QFETCH(QByteArray, symlink);
        QFETCH(bool, refused);
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), name.constData());
        archive_entry_set_mode(entry.get(), mode);
        // Set only when the row gives a target, so that a plain entry is not taken for a link.
        if (!hardlink.isEmpty()) archive_entry_set_hardlink(entry.get(), hardlink.constData());
        if (!symlink.isEmpty()) archive_entry_set_symlink(entry.get(), symlink.constData());
        const QString reason = UpdateArchive::refusal(entry.get());
        // An empty reason means the entry is accepted, so emptiness and the refused flag must
        // always differ.
        QVERIFY2(reason.isEmpty() != refused, qPrintable(reason));
    }

    void takesTheFirstApplicationFolderInNameOrder()
    {
        Installation installation;
        // B comes first and has the higher build, and both are newer than the installed 1. Ending
        // up with build 2 therefore shows that the name decided, not the position or the number.
        installation.stage(zip(appEntries("B.app", 3, standIn()) + appEntries("A.app", 2, standIn())));
        UpdateHelper helper(recording(installation.options()));
        const Answer answer = install(helper, installation.zipPath(), installation.app());
        QCOMPARE(answer.failed, false);
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 15000);
        QCOMPARE(read(installation.app() + "/bundle.json"), bundleJson(2));
        QCOMPARE(installation.leftovers(), QStringList());
    }

    void swapsByRenamesWhereExchangeIsRefusedAndRestoresOnFailure_data()
    {
        QTest::addColumn<int>("exchangeError");   // 0: the exchange works
        QTest::addColumn<int>("failingRename");   // 1-based call that fails; 0: none
        QTest::addColumn<bool>("installed");

        QTest::newRow("exchange") << 0 << 0 << true;
        // EINVAL is what Linux reports when a filesystem cannot exchange two paths, and it leads
        // to two plain renames: the old folder aside, then the new one in.
        QTest::newRow("exchange refused, renames work") << EINVAL << 0 << true;
        QTest::newRow("exchange refused, moving aside fails") << EINVAL << 1 << false;
        // The old folder has already been moved when this call fails. Just that one call number
        // fails, so a later rename can bring it back.
        QTest::newRow("exchange refused, moving in fails") << EINVAL << 2 << false;
        // Here the renames would work if tried, so expecting no install shows that any other error
        // ends the swap without falling back to them.
        QTest::newRow("exchange fails outright") << EIO << 0 << false;
    }

    void swapsByRenamesWhereExchangeIsRefusedAndRestoresOnFailure()
    {
        QFETCH(int, exchangeError);
        QFETCH(int, failingRename);
        QFETCH(bool, installed);

        Installation installation;
        installation.stage(zip(appEntries("Orvane.app", 2, standIn())));
        auto options = recording(installation.options());
        const auto system = UpdateHelper::SwapCalls::system();
        // The swap functions hold references to this and the locals above. The helper is declared
        // after them and so is destroyed first.
        int renames = 0;
        options.swap.exchange = [&](const QByteArray& from, const QByteArray& to) {
            if (!exchangeError) return system.exchange(from, to);
            // Behaves like the real call, with -1 returned and the reason in errno, which the
            // helper reads to choose its next step.
            errno = exchangeError;
            return -1;
        };
        options.swap.rename = [&](const QByteArray& from, const QByteArray& to) {
            // Counted before comparing, so the first call is number 1 and a failing number of 0
            // never matches.
            if (++renames == failingRename) {
                errno = EXDEV;
                return -1;
            }
            return system.rename(from, to);
        };
        const auto before = snapshot(installation.app());
        UpdateHelper helper(options);

        const Answer answer = install(helper, installation.zipPath(), installation.app());
        QCOMPARE(answer.failed, !installed);
        if (installed) {
            QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 15000);
            QCOMPARE(read(installation.app() + "/bundle.json"), bundleJson(2));
        } else {
            QVERIFY2(answer.text.startsWith("Could not"), qPrintable(answer.text));
            // Whichever step failed, the old version must be in place again with the same names,
            // modes and bytes.
            QCOMPARE(snapshot(installation.app()), before);
        }
        QCOMPARE(installation.leftovers(), QStringList());
    }

    void refusesASecondInstallWhileOneRuns()
    {
        Installation installation;
        installation.stage(zip(appEntries("Orvane.app", 2, standIn())));
        UpdateHelper helper(recording(installation.options()));
        Answer first, second;
        // Called directly, because the install() wrapper waits for the reply and the second
        // request would then come too late.
        helper.installUpdateWithZipPath(installation.zipPath(), installation.app(),
                                        [&](bool failed, const QString& text) { first = {true, failed, text}; });
        QVERIFY(helper.isInstalling());
        QCOMPARE(helper.state().value("state").toString(), QStringLiteral("running"));
        helper.installUpdateWithZipPath(installation.zipPath(), installation.app(),
                                        [&](bool failed, const QString& text) { second = {true, failed, text}; });
        // Checked without running the event loop: the refusal has to be given within the call
        // itself.
        QVERIFY(second.done);
        QVERIFY(second.failed);
        QCOMPARE(second.text, UpdateHelper::busyText);
        QTRY_VERIFY_WITH_TIMEOUT(first.done, 30000);
        QCOMPARE(first.failed, false);
        // Waiting for quit lets the first install finish its work before the helper and the
        // temporary folders are destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(m_events.contains("quit"), 15000);
    }
};

// Supplies an event loop without a display, enough for the timers and processes used here. The
// generated moc code is included below because the class is defined in this source file.
QTEST_GUILESS_MAIN(UpdateHelperTest)
#include "UpdateHelperTest.moc"
