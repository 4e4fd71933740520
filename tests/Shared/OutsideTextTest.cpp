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
        QTest::newRow("plain") << "Song" << "Song" << "Song";
        QTest::newRow("ampersands read as themselves in a menu") << "Tom & Jerry && Co" << "Tom & Jerry && Co"
                                                                 << "Tom && Jerry &&&& Co";
        QTest::newRow("a name written backwards") << rlo + "yalpsiD" << "yalpsiD" << "yalpsiD";
        QString controls;
        for (char16_t c : {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069})
            controls += QChar(c) + QStringLiteral("x");
        QTest::newRow("every bidirectional control") << controls << QString(12, u'x') << QString(12, u'x');
        // Right-to-left letters and joiners are text, not controls.
        const QString arabic = QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \U0001F468\u200D\U0001F469");
        QTest::newRow("right-to-left letters and joiners stay") << arabic << arabic << arabic;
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
