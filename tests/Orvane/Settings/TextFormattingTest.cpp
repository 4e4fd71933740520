#include "Orvane/Settings/TextFormatting.h"

#include <QGuiApplication>
#include <QTest>

#include <limits>

class TextFormattingTest : public QObject {
    Q_OBJECT
private slots:
    void brackets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parts removed, blanks stay") << "Song (Live) [2020]" << "Song  ";
        QTest::newRow("nested") << "a(b(c)d)e" << "ae";
        QTest::newRow("stray closing kept") << "a)b" << "a)b";
        QTest::newRow("closing of the other kind inside") << "[a)b]c" << "c";
        QTest::newRow("unclosed removes the rest") << "x(y" << "x";
        QTest::newRow("stray bracket kept") << "a]b" << "a]b";
        QTest::newRow("combining mark stays with its letter") << "Cafe\u0301 (Remix)" << "Cafe\u0301 ";
        QTest::newRow("nothing to remove") << "Plain" << "Plain";
    }
    void brackets()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextFormatting::removingBracketedText(text), expected);
    }

    void firstCharacter()
    {
        QVERIFY(!TextFormatting::firstCharacter(QString()));
        QCOMPARE(*TextFormatting::firstCharacter("Sunny"), "S");
        QCOMPARE(*TextFormatting::firstCharacter("e\u0301t\u00e9"), "e\u0301");
        QCOMPARE(*TextFormatting::firstCharacter("\U0001F327 rain"), "\U0001F327");
    }

    void compact_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45") << 45.0 << "45s";
        QTest::newRow("59.9") << 59.9 << "59s";
        QTest::newRow("60") << 60.0 << "1m";
        QTest::newRow("119") << 119.0 << "1m";
        QTest::newRow("3599") << 3599.0 << "59m";
        QTest::newRow("3600") << 3600.0 << "1h";
        QTest::newRow("3660") << 3660.0 << "1h 1m";
        QTest::newRow("5400") << 5400.0 << "1h 30m";
        QTest::newRow("day less a second") << 86399.0 << "23h 59m";
        QTest::newRow("1439 minutes") << 1439 * 60.0 << "23h 59m";
        QTest::newRow("1440 minutes") << 1440 * 60.0 << "1d";
        QTest::newRow("200000") << 200000.0 << "2d";
        QTest::newRow("negative") << -5.0 << "0s";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "0s";
    }
    void compact()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TextFormatting::compactDuration(seconds), text);
    }

    void rounded_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0s";
        QTest::newRow("0.4") << 0.4 << "1s";
        QTest::newRow("59.2") << 59.2 << "60s";
        QTest::newRow("59.5") << 59.5 << "60s";
        QTest::newRow("60") << 60.0 << "1m";
        QTest::newRow("61") << 61.0 << "2m";
        QTest::newRow("3600") << 3600.0 << "1h";
        QTest::newRow("3601") << 3601.0 << "2h";
        QTest::newRow("day and a second") << 86401.0 << "2d";
        QTest::newRow("negative") << -3.0 << "0s";
    }
    void rounded()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TextFormatting::roundedDuration(seconds), text);
    }

    void beyondAnyCalendarStillAnswers()
    {
        const double huge = std::numeric_limits<double>::max();
        QVERIFY(TextFormatting::compactDuration(huge).endsWith('d'));
        QVERIFY(TextFormatting::roundedDuration(std::numeric_limits<double>::infinity()).endsWith('d'));
    }

    void playback_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("65") << 65.0 << "1:05";
        QTest::newRow("-65") << -65.0 << "-1:05";
        QTest::newRow("3725") << 3725.0 << "1:02:05";
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("negative zero") << -0.0 << "-0:00";
        QTest::newRow("ten minutes keep their digit") << 600.0 << "10:00";
        QTest::newRow("ten hours") << 36000.0 << "10:00:00";
        QTest::newRow("fraction dropped") << 65.9 << "1:05";
        QTest::newRow("no time") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-";
    }
    void playback()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TextFormatting::formattedPlaybackTime(TextFormatting::UnitsStyle::positional, seconds), text);
    }

    // A menu entry's text (outside names doubled their "&") as the menu shows it.
    void menuEntriesAsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "DELL U2720Q" << "DELL U2720Q";
        QTest::newRow("doubled ampersand") << "A&&B" << "A&B";
        QTest::newRow("two doubled ampersands") << "A&&&&B" << "A&&B";
        QTest::newRow("trailing doubled ampersand") << "AB&&" << "AB&";
        QTest::newRow("a shortcut mark shows as nothing") << "&File" << "File";
    }
    void menuEntriesAsShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(TextFormatting::shownMenuText(text), shown);
    }

    void minutes_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("expected");
        const std::pair<qint64, const char*> table[] = {{0, "0m"}, {45, "45m"}, {59, "59m"}, {60, "1h"}, {61, "1h 1m"},
                                                        {90, "1h 30m"}, {125, "2h 5m"}, {1440, "24h"}, {-5, "0m"}};
        for (const auto& [minutes, text] : table) QTest::addRow("%lld", minutes) << minutes << QString::fromLatin1(text);
    }
    void minutes()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, expected);
        QCOMPARE(TextFormatting::minutesDuration(minutes), expected);
    }

    // Whole numbers with their sign; a fraction rounds to the nearest whole
    // number, halves to the even one, as the platform's number formatter does.
    void signedNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("positive") << 3.0 << "+3";
        QTest::newRow("negative") << -2.0 << "-2";
        QTest::newRow("zero") << 0.0 << "+0";
        QTest::newRow("fraction rounds up") << 2.7 << "+3";
        QTest::newRow("negative fraction") << -2.7 << "-3";
        QTest::newRow("fraction rounds down") << 2.2 << "+2";
        QTest::newRow("half to even, down") << 2.5 << "+2";
        QTest::newRow("half to even, up") << 3.5 << "+4";
        QTest::newRow("no grouping") << 12345.0 << "+12345";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QString();
    }
    void signedNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const auto& formatter = TextFormatting::signedNumberFormatter();
        QCOMPARE(&formatter, &TextFormatting::signedNumberFormatter());   // one shared formatter
        QCOMPARE(formatter.string(value), text);
    }

    // A size with a fraction keeps it: 13.5 points measure between 13 and 14.
    void fractionalSizesKeepTheirFraction()
    {
        const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog");
        const double at13 = TextFormatting::size(text, 13).width();
        const double at13_5 = TextFormatting::size(text, 13.5).width();
        const double at14 = TextFormatting::size(text, 14).width();
        QVERIFY2(at13 < at13_5 - 1 && at13_5 < at14 - 1, qPrintable(QStringLiteral("%1 %2 %3").arg(at13).arg(at13_5).arg(at14)));
        QFont whole;
        whole.setPixelSize(13);
        QVERIFY(std::abs(TextFormatting::width(text, whole) - at13) < 0.05 * at13);
    }

    void kerningWidensEveryCharacter()
    {
        QFont font;
        font.setPixelSize(13);
        const double plain = TextFormatting::width("Title", font);
        QVERIFY(plain > 0);
        QCOMPARE(qRound(TextFormatting::width("Title", font, 2) - plain), 10);
        QVERIFY(TextFormatting::height("Title", font) > 0);
    }
};

QTEST_MAIN(TextFormattingTest)
#include "TextFormattingTest.moc"
