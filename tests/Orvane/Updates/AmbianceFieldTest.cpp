#include "Orvane/Updates/AmbianceField.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

// The ambiance's dots as a function of time: only dots of the last lifespan exist
// whatever time it is, each drifts out over the right half-turn and slows, shrinks
// to half and fades in and out.
class AmbianceFieldTest : public QObject {
    Q_OBJECT

    static AmbianceField::Settings about() { return {8.5, 3.5, 3.5, QSizeF(480, 480)}; }
    static AmbianceField::Settings intro() { return {10, 4, 3.5, QSizeF(480, 480)}; }

    // The dot born k-th, when it is alive at `time`.
    static std::optional<AmbianceField::Dot> bornAt(const AmbianceField::Settings& s, double time, double k)
    {
        for (const auto& dot : AmbianceField::dotsAt(s, time, 7))
            if (std::abs((time - dot.age) * s.birthRate - k) < 1e-6) return dot;
        return std::nullopt;
    }

private slots:
    // Any time at all, however far from the last frame: the dots are those born within
    // the last lifespan, as many as the rate gives, and all inside the area.
    void agesStayWithinTheLifespan_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("life");
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("the first birth") << 8.5 << 3.5 << 0.0 << 1 << 1;
        QTest::newRow("filling") << 8.5 << 3.5 << 1.0 << 9 << 9;
        QTest::newRow("one lifespan on") << 8.5 << 3.5 << 3.5 << 29 << 30;
        QTest::newRow("a stall") << 8.5 << 3.5 << 12.345 << 29 << 30;
        QTest::newRow("a suspended day") << 8.5 << 3.5 << 86400.01 << 29 << 30;
        QTest::newRow("years") << 10.0 << 4.0 << 3.2e8 << 40 << 40;
        QTest::newRow("ages of the clock") << 10.0 << 4.0 << 1.0e12 << 40 << 40;
        QTest::newRow("rate beyond one drawing") << 1e6 << 10.0 << 100.0 << AmbianceField::maximumDots
                                                 << AmbianceField::maximumDots;
    }
    void agesStayWithinTheLifespan()
    {
        QFETCH(double, rate);
        QFETCH(double, life);
        QFETCH(double, time);
        QFETCH(int, least);
        QFETCH(int, most);
        const AmbianceField::Settings s{rate, life, 3.5, QSizeF(480, 440)};
        const auto dots = AmbianceField::dotsAt(s, time, 42);
        QVERIFY2(int(dots.size()) >= least && int(dots.size()) <= most, qPrintable(QString::number(dots.size())));
        double younger = life;
        for (const auto& dot : dots) {
            QVERIFY2(dot.age >= 0 && dot.age < life, qPrintable(QString::number(dot.age)));
            QVERIFY(dot.age <= younger);   // oldest first
            younger = dot.age;
            QVERIFY(QRectF(0, 0, 480, 440).contains(dot.position));
            QVERIFY(dot.opacity >= 0 && dot.opacity <= 1);
            QVERIFY(dot.size >= 0 && dot.size <= 7);
        }
        // A drawing that cannot hold every dot keeps the youngest.
        QVERIFY(dots.back().age <= 1 / rate + 1e-3);
    }

    // Nothing to draw, and nothing thrown, for times and settings that make no field.
    void noFieldFromUnreadableInput_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("life");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("side");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("before the start") << 8.5 << 3.5 << -0.01 << 480.0;
        QTest::newRow("time unreadable") << 8.5 << 3.5 << nan << 480.0;
        QTest::newRow("time without end") << 8.5 << 3.5 << inf << 480.0;
        QTest::newRow("beyond whole birth counts") << 8.5 << 3.5 << 1e300 << 480.0;
        QTest::newRow("no births") << 0.0 << 3.5 << 10.0 << 480.0;
        QTest::newRow("negative rate") << -1.0 << 3.5 << 10.0 << 480.0;
        QTest::newRow("rate unreadable") << nan << 3.5 << 10.0 << 480.0;
        QTest::newRow("no life") << 8.5 << 0.0 << 10.0 << 480.0;
        QTest::newRow("life without end") << 8.5 << inf << 10.0 << 480.0;
        QTest::newRow("no area") << 8.5 << 3.5 << 10.0 << 0.0;
    }
    void noFieldFromUnreadableInput()
    {
        QFETCH(double, rate);
        QFETCH(double, life);
        QFETCH(double, time);
        QFETCH(double, side);
        QVERIFY(AmbianceField::dotsAt({rate, life, 3.5, QSizeF(side, side)}, time, 1).empty());
    }

    // The ramp's four stops, evenly spread over the life (0, 0, 1, 0), and the size
    // from whole to half.
    void rampAndSizeAtTheirPoints_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("size");
        QTest::newRow("birth") << 0.0 << 0.0 << 1.0;
        QTest::newRow("a sixth") << 1.0 / 6 << 0.0 << 1 - 0.5 / 36;
        QTest::newRow("second stop") << 1.0 / 3 << 0.0 << 1 - 0.5 / 9;
        QTest::newRow("half") << 0.5 << 0.5 << 0.875;
        QTest::newRow("third stop") << 2.0 / 3 << 1.0 << 1 - 0.5 * 4 / 9;
        QTest::newRow("five sixths") << 5.0 / 6 << 0.5 << 1 - 0.5 * 25 / 36;
        QTest::newRow("death") << 1.0 << 0.0 << 0.5;
    }
    void rampAndSizeAtTheirPoints()
    {
        QFETCH(double, fraction);
        QFETCH(double, opacity);
        QFETCH(double, size);
        QVERIFY2(std::abs(AmbianceField::rampOpacity(fraction) - opacity) < 1e-9,
                 qPrintable(QString::number(AmbianceField::rampOpacity(fraction))));
        QVERIFY(std::abs(AmbianceField::sizeFactor(fraction) - size) < 1e-9);
    }

    // One dot followed through its life: it leaves the centre to the right half, slows
    // down under friction, shrinks to half its birth size and fades in and out; its
    // speed and birth size lie within their variations, and vary between dots.
    void eachDotDriftsSlowsShrinksAndFades()
    {
        const auto s = intro();
        const QPointF centre(240, 240);
        QSet<int> birthSizes;
        for (double k = 40; k < 80; ++k) {
            const double born = k / s.birthRate;
            std::vector<AmbianceField::Dot> life;
            constexpr double justBorn = 1e-6;
            for (double age : {justBorn, 1.0, 2.0, 3.0, 3.999})
                if (auto dot = bornAt(s, born + age, k)) life.push_back(*dot);
            QCOMPARE(life.size(), size_t(5));
            QVERIFY(std::hypot(life[0].position.x() - 240, life[0].position.y() - 240) < 1e-3);
            QCOMPARE(life[0].opacity, 0.0);
            QVERIFY(life[4].opacity < 0.01);
            const double birthSize = life[0].size / AmbianceField::sizeFactor(justBorn / 4);
            QVERIFY(birthSize >= 0 && birthSize <= 7);
            birthSizes.insert(int(birthSize * 10));
            QVERIFY(std::abs(life[4].size - birthSize * AmbianceField::sizeFactor(3.999 / 4)) < 1e-9);
            // Each second it covers e^-0.5 of the distance of the second before, in one direction.
            const QPointF first = life[1].position - centre;
            const double startSpeed = std::hypot(first.x(), first.y()) * AmbianceField::damping / (1 - std::exp(-0.5));
            QVERIFY2(startSpeed >= 0.10 * 240 - 1e-9 && startSpeed <= 0.20 * 240 + 1e-9, qPrintable(QString::number(startSpeed)));
            QVERIFY(first.x() >= 0);
            for (int i = 1; i + 1 < 4; ++i) {
                const QPointF step = life[size_t(i) + 1].position - life[size_t(i)].position;
                const QPointF before = life[size_t(i)].position - life[size_t(i) - 1].position;
                QVERIFY(std::abs(std::hypot(step.x(), step.y()) / std::hypot(before.x(), before.y()) - std::exp(-0.5)) < 1e-5);
                QVERIFY(std::abs(step.x() * before.y() - step.y() * before.x()) < 1e-6);
            }
        }
        QVERIFY2(birthSizes.size() > 10, "birth sizes barely vary");
    }

    // A field is the same at the same time (a frame after a stall shows what steady
    // frames would have come to), and two fields differ.
    void fieldsFollowTheirSeed()
    {
        const auto s = about();
        const auto a = AmbianceField::dotsAt(s, 20, 1);
        const auto again = AmbianceField::dotsAt(s, 20, 1);
        const auto other = AmbianceField::dotsAt(s, 20, 2);
        QCOMPARE(a.size(), again.size());
        QCOMPARE(a.size(), other.size());
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].position, again[i].position);
            if (a[i].position != other[i].position) ++differ;
        }
        QVERIFY(differ > int(a.size()) / 2);
    }
};

QTEST_GUILESS_MAIN(AmbianceFieldTest)
#include "AmbianceFieldTest.moc"
