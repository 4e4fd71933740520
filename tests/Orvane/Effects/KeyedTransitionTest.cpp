#include "QuickHarness.h"

#include <QTest>

class KeyedTransitionTest : public QObject {
    Q_OBJECT

    static QQuickItem* content(QQuickItem* root, const QString& key)
    {
        return root->findChild<QQuickItem*>(QStringLiteral("content-") + key);
    }
    static double shownOpacity(QQuickItem* item) { return item ? item->parentItem()->opacity() : -1; }

private slots:
    // The content of the old key stays in the tree until its removal has run.
    void oldContentLivesUntilItsExitEnds()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            KeyedTransition {
                property string shown: "a"
                key: shown
                animation: Motion.linear(0.4)
                transition: Transitions.opacity()
                delegate: Rectangle { required property var key; objectName: "content-" + key; width: 20; height: 10 }
            })");
        QVERIFY(root);
        QVERIFY(content(root, "a"));
        QCOMPARE(shownOpacity(content(root, "a")), 1.0);   // the first content does not animate in
        QCOMPARE(root->implicitWidth(), 20.0);

        root->setProperty("shown", "b");
        QVERIFY(content(root, "a"));
        QVERIFY(content(root, "b"));
        QCOMPARE(root->property("leavingCount").toInt(), 1);
        QCOMPARE(root->property("currentItem").value<QQuickItem*>(), content(root, "b"));

        harness.advance(0.2);
        QVERIFY(content(root, "a"));
        QVERIFY(std::abs(shownOpacity(content(root, "a")) - 0.5) < 0.06);
        QVERIFY(std::abs(shownOpacity(content(root, "b")) - 0.5) < 0.06);
        // The leaving content keeps the key it was made for.
        QCOMPARE(content(root, "a")->property("key").toString(), QStringLiteral("a"));

        harness.advance(0.3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!content(root, "a"));
        QCOMPARE(root->property("leavingCount").toInt(), 0);
        QCOMPARE(shownOpacity(content(root, "b")), 1.0);
    }

    void noKeyRemovesAndInserts_data()
    {
        QTest::addColumn<QByteArray>("animation");
        QTest::addColumn<bool>("keptWhileLeaving");
        QTest::newRow("animated") << QByteArray("Motion.springDuration(0.35, -0.2)") << true;
        QTest::newRow("no animation") << QByteArray("Motion.none()") << false;
    }
    void noKeyRemovesAndInserts()
    {
        QFETCH(QByteArray, animation);
        QFETCH(bool, keptWhileLeaving);
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            KeyedTransition {
                property var shown: "x"
                key: shown
                animation: )" + animation + R"(
                transition: Transitions.combined(Transitions.scale(0.00001), Transitions.blurReplace(true))
                delegate: Rectangle { required property var key; objectName: "content-" + key; width: 30; height: 12 }
            })");
        QVERIFY(root);
        root->setProperty("shown", QVariant());
        QCOMPARE(root->property("currentItem").value<QQuickItem*>(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(content(root, "x") != nullptr, keptWhileLeaving);
        harness.advance(2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!content(root, "x"));

        root->setProperty("shown", "y");
        QQuickItem* y = content(root, "y");
        QVERIFY(y);
        if (keptWhileLeaving) QVERIFY(shownOpacity(y) < 0.01);   // comes in from its transparent state
        harness.advance(2);
        QCOMPARE(shownOpacity(y), 1.0);
        QCOMPARE(y->parentItem()->property("fxScaleX").toDouble(), 1.0);
        QCOMPARE(y->parentItem()->property("fxBlur").toDouble(), 0.0);
    }
};

QTEST_MAIN(KeyedTransitionTest)
#include "KeyedTransitionTest.moc"
