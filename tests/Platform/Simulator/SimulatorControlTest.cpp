#include "Platform/Simulator/SimulatorControl.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <thread>

class SimulatorControlTest : public QObject {
    Q_OBJECT
private slots:
    // State is taken when it is asked for and built later on another thread: what
    // changes in between is not in it, plain keys and costly ones alike.
    void takenStateHoldsTheMomentItWasAskedFor()
    {
        SimulatorControl control;
        int plain = 1;
        QList<int> list{1, 2};
        control.addStateProvider(QStringLiteral("plain"), [&] { return QJsonValue(plain); });
        control.addStateSnapshot(QStringLiteral("list"), [&] {
            return SimulatorControl::StateBuilder([taken = list] {
                QJsonArray values;
                for (int value : taken) values.append(value);
                return QJsonValue(values);
            });
        });
        const auto build = control.takeState();
        plain = 2;
        list.append(3);
        QJsonObject built;
        std::thread([&] { built = build(); }).join();
        QCOMPARE(built, (QJsonObject{{"plain", 1}, {"list", QJsonArray{1, 2}}}));
        QCOMPARE(control.state(), (QJsonObject{{"plain", 2}, {"list", QJsonArray{1, 2, 3}}}));
    }
};

QTEST_GUILESS_MAIN(SimulatorControlTest)
#include "SimulatorControlTest.moc"
