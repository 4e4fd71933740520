#include "e2e/AppProcess.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Screens come, go and come back under the same identities, so controllers are
// made, pruned and made again while the pointer is over their windows.
const QStringList uuids{
    QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230"), QStringLiteral("5C1D7A52-88E0-4F3B-9A61-0B8C2D4E6F10"),
    QStringLiteral("A1B2C3D4-0001-4F00-8000-000000000001"), QStringLiteral("A1B2C3D4-0002-4F00-8000-000000000002"),
    QStringLiteral("A1B2C3D4-0003-4F00-8000-000000000003"), QStringLiteral("A1B2C3D4-0004-4F00-8000-000000000004"),
};
const QList<QSizeF> sizes{{1512, 982}, {1920, 1080}, {2560, 1440}};

struct Screen {
    QString uuid;
    QRectF frame;
};

class Churn {
public:
    // Starts from the simulated platform's default screen.
    explicit Churn(quint32 seed) : m_random(seed), m_screens{{uuids[0], QRectF(0, 0, 1512, 982)}} {}

    // One random step; returns its description for the failure message.
    QString step(AppProcess& app)
    {
        switch (m_random.bounded(6)) {
        case 0: return setScreens(app);
        case 1: {
            const QPointF p = point();
            app.call("MovePointer", {p.x(), p.y()});
            return QStringLiteral("MovePointer %1,%2").arg(p.x()).arg(p.y());
        }
        case 2:
        case 3: {
            const QPointF p = point();
            const int button = int(m_random.bounded(2));
            app.call("Click", {p.x(), p.y(), button});
            return QStringLiteral("Click %1,%2 button %3").arg(p.x()).arg(p.y()).arg(button);
        }
        case 4: {
            static const QStringList phases{"began", "changed", "ended", "cancelled", "none"};
            const QString phase = phases[int(m_random.bounded(phases.size()))];
            const double dy = m_random.bounded(60.0) - 30;
            app.call("Scroll", {0.0, dy, phase, m_random.bounded(2) == 1});
            return QStringLiteral("Scroll %1 %2").arg(dy).arg(phase);
        }
        default: {
            // Long enough for debounces and animations to end, short enough to keep the run quick.
            const double seconds = 0.016 + m_random.bounded(0.5);
            app.advance(seconds);
            return QStringLiteral("Advance %1").arg(seconds);
        }
        }
    }

    // With the default "main screen" choice: the main screen, or none.
    QStringList targets() const { return m_screens.isEmpty() ? QStringList{} : QStringList{m_screens[m_main].uuid}; }

private:
    QString setScreens(AppProcess& app)
    {
        QStringList pool = uuids;
        const int count = int(m_random.bounded(5));
        m_screens.clear();
        m_main = count ? int(m_random.bounded(count)) : 0;
        QJsonArray list;
        double x = 0;
        for (int i = 0; i < count; ++i) {
            const QSizeF size = sizes[int(m_random.bounded(sizes.size()))];
            const QString uuid = pool.takeAt(int(m_random.bounded(pool.size())));
            QJsonObject screen{{"uuid", uuid},
                               {"name", QStringLiteral("Display %1").arg(i)},
                               {"frame", QJsonArray{x, 0, size.width(), size.height()}},
                               {"builtIn", i == 0},
                               {"main", i == m_main},
                               {"scale", double(1 + m_random.bounded(2))}};
            if (m_random.bounded(2)) {
                const double side = (size.width() - 188) / 2;
                screen.insert("notch", QJsonObject{{"safeAreaTop", 38}, {"leftWidth", side}, {"rightWidth", side}});
            }
            m_screens.append({uuid, QRectF(x, 0, size.width(), size.height())});
            list.append(screen);
            x += size.width();
        }
        const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
        app.call("SetScreens", {json});
        return QStringLiteral("SetScreens ") + json;
    }

    // Mostly over a notch (the top centre of a screen), sometimes anywhere.
    QPointF point()
    {
        if (m_screens.isEmpty() || m_random.bounded(4) == 0)
            return {m_random.bounded(4000.0) - 500, m_random.bounded(2000.0) - 500};
        const QRectF frame = m_screens[int(m_random.bounded(m_screens.size()))].frame;
        return {frame.center().x() + m_random.bounded(240.0) - 120, frame.bottom() - m_random.bounded(60.0)};
    }

    QRandomGenerator m_random;
    QList<Screen> m_screens;
    int m_main = 0;
};
}

class ScreenChurnE2ETest : public QObject {
    Q_OBJECT
private slots:
    // Screens coming and going under the pointer: the application keeps answering
    // and keeps one notch on the target screen.
    void randomScreenChangesWithPointerInput()
    {
        constexpr quint32 seed = 35;
        AppProcess app;
        QVERIFY2(app.startPastOnboarding(), qPrintable(app.output()));
        Churn churn(seed);
        QStringList recent;
        for (int i = 0; i < 300; ++i) {
            recent.append(QStringLiteral("%1: %2").arg(i).arg(churn.step(app)));
            if (recent.size() > 8) recent.removeFirst();
            const QString context = QStringLiteral("seed %1, last steps:\n%2\n%3")
                                        .arg(seed)
                                        .arg(recent.join('\n'), app.process().state() == QProcess::NotRunning
                                                                    ? app.output() : QString());
            if (QTest::currentTestFailed()) QFAIL(qPrintable(context));
            QStringList notches;
            for (const QJsonValue& n : app.state().value("notches").toArray())
                notches.append(n.toObject().value("displayUUID").toString());
            if (QTest::currentTestFailed()) QFAIL(qPrintable(context));
            QVERIFY2(notches == churn.targets(),
                     qPrintable(QStringLiteral("notches %1, targets %2; %3")
                                    .arg(notches.join(','), churn.targets().join(','), context)));
        }
        // A sanitized build checks for leaks on the way out, which takes a while.
        QVERIFY(app.terminate(30000) >= 0);
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        // Nothing of Qt's timer machinery is started once the application is gone.
        const QString output = app.output();
        QVERIFY2(!output.contains(QLatin1String("QBasicTimer")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(ScreenChurnE2ETest)
#include "ScreenChurnE2ETest.moc"
