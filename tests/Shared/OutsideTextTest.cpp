#include "Shared/OutsideText.h"

#include <QtTest>

class OutsideTextTest : public QObject {
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("menuEntry");
        const QString rlo = QString(QChar(0x202E));
        QTest::newRow("plain") << "DELL U2720Q" << "DELL U2720Q" << "DELL U2720Q";
        QTest::newRow("ampersands read as themselves in a menu") << "A&B, AB&, A&&B" << "A&B, AB&, A&&B"
                                                                 << "A&&B, AB&&, A&&&&B";
        QTest::newRow("a name written backwards") << rlo + "yalpsiD" << "yalpsiD" << "yalpsiD";
        QTest::newRow("marks") << QStringLiteral("a\u200Eb\u200Fc\u061Cd") << "abcd" << "abcd";
        QTest::newRow("embeddings and overrides")
            << QStringLiteral("\u202Atxt.exe\u202B\u202C\u202Dx\u202E") << "txt.exex" << "txt.exex";
        QTest::newRow("isolates") << QStringLiteral("\u2066L\u2067R\u2068F\u2069") << "LRF" << "LRF";
        // Right-to-left letters, joiners and the characters beside the controls' ranges are text.
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \U0001F468\u200D\U0001F469");
        QTest::newRow("right-to-left letters and joiners stay") << hebrew + " & 1" << hebrew + " & 1"
                                                                << hebrew + " && 1";
        const QString neighbours = QStringLiteral("\u200D\u2029\u202F\u2065\u206A");
        QTest::newRow("neighbours of the ranges stay") << neighbours << neighbours << neighbours;
        QTest::newRow("longer than a view shows") << QString(100'000, u'a') << QString(OutsideText::maximumLength, u'a')
                                                  << QString(OutsideText::maximumLength, u'a');
        // A character outside the basic plane is not split at the cut.
        const QString wide = QString(OutsideText::maximumLength - 1, u'a') + QStringLiteral("\U0001F3B5tail");
        QTest::newRow("the cut falls inside a pair") << wide << QString(OutsideText::maximumLength - 1, u'a')
                                                     << QString(OutsideText::maximumLength - 1, u'a');
        QTest::newRow("controls count before the cut") << rlo + QString(OutsideText::maximumLength, u'b')
                                                       << QString(OutsideText::maximumLength - 1, u'b')
                                                       << QString(OutsideText::maximumLength - 1, u'b');
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, menuEntry);
        QCOMPARE(OutsideText::shown(text), shown);
        QCOMPARE(OutsideText::shown(shown), shown);
        QCOMPARE(OutsideText::menuEntry(text), menuEntry);
        QVERIFY(OutsideText::cut(text).size() <= OutsideText::maximumLength);
        QVERIFY(text.startsWith(OutsideText::cut(text)));
    }

    void lists()
    {
        QStringList many;
        for (int i = 0; i < 1000; ++i) many.append(QString(i, u'z') + QChar(0x202E));
        const QStringList shown = OutsideText::shown(many);
        QCOMPARE(shown.size(), OutsideText::maximumCount);
        for (int i = 0; i < shown.size(); ++i) QCOMPARE(shown.at(i), QString(i, u'z'));
        QCOMPARE(OutsideText::cut(many), many.mid(0, OutsideText::maximumCount));
        QCOMPARE(OutsideText::cut(QStringList{QString(600, u'y')}), QStringList{QString(OutsideText::maximumLength, u'y')});
    }
};

QTEST_APPLESS_MAIN(OutsideTextTest)
#include "OutsideTextTest.moc"
