#include "Orvane/UI/Controls/ControlRules.h"
#include "Orvane/UI/Controls/DropdownMenuItem.h"
#include "Orvane/UI/Controls/NativeMenuPicker.h"
#include "Orvane/UI/Controls/VolumeSliderModel.h"
#include "Platform/Platform.h"
#include "Runtime/Scheduler.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {
// A volume slider whose owner stores every write it is asked for (or drops them).
struct SliderWorld {
    ManualScheduler scheduler;
    VolumeSliderModel model{scheduler};
    QList<double> reports;
    QList<bool> editing;
    QList<double> writes;
    bool ownerStores = true;

    SliderWorld(double value, double lower = 0, double upper = 1, double width = 100)
    {
        model.setLower(lower);
        model.setUpper(upper);
        model.setValue(value);
        model.setTrackWidth(width);
        model.appear();
        QObject::connect(&model, &VolumeSliderModel::write, &model, [this](double v) {
            writes.append(v);
            if (ownerStores) model.setValue(v);
        });
        QObject::connect(&model, &VolumeSliderModel::reported, &model, [this](double v) { reports.append(v); });
        QObject::connect(&model, &VolumeSliderModel::editingChanged, &model, [this](bool e) { editing.append(e); });
    }
};

QVariantMap entry(const QVariant& value, const QString& label, bool header = false)
{
    return {{"separator", false}, {"value", value}, {"label", label}, {"isHeader", header}};
}
QVariantMap separator() { return {{"separator", true}}; }
}

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Platform::reset(Platform::Mode::simulated); }

    // The value adjuster.

    void clamping_data()
    {
        QTest::addColumn<bool>("lowerClamp");
        QTest::addColumn<bool>("upperClamp");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("stored");
        QTest::newRow("none, below") << false << false << -3.0 << -3.0;
        QTest::newRow("lower, below") << true << false << -3.0 << 0.0;
        QTest::newRow("lower, above") << true << false << 25.0 << 25.0;
        QTest::newRow("upper, above") << false << true << 25.0 << 10.0;
        QTest::newRow("upper, below") << false << true << -3.0 << -3.0;
        QTest::newRow("both, below") << true << true << -3.0 << 0.0;
        QTest::newRow("both, above") << true << true << 25.0 << 10.0;
        QTest::newRow("both, inside") << true << true << 4.0 << 4.0;
    }
    void clamping()
    {
        QFETCH(bool, lowerClamp);
        QFETCH(bool, upperClamp);
        QFETCH(double, x);
        QFETCH(double, stored);
        QCOMPARE(ControlRules::clamped(x, 0, 10, lowerClamp, upperClamp), stored);
    }

    // A typed number goes to the nearest step (ties to even, as the text shows
    // it), is clamped, and text that is no finite number is not committed.
    void typedText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<double>("stored");
        QTest::newRow("whole step, half goes to even") << "en_US" << "1.5" << 1.0 << true << 2.0;
        QTest::newRow("whole step, half goes to even down") << "en_US" << "2.5" << 1.0 << true << 2.0;
        QTest::newRow("fine step") << "en_US" << "1.234" << 0.01 << true << 1.23;
        QTest::newRow("comma locale") << "de_DE" << "1,5" << 0.1 << true << 1.5;
        QTest::newRow("below, clamped") << "en_US" << "-3" << 1.0 << true << 0.0;
        QTest::newRow("not a number") << "en_US" << "abc" << 1.0 << false << 0.0;
        QTest::newRow("empty") << "en_US" << "" << 1.0 << false << 0.0;
        QTest::newRow("infinite") << "en_US" << "1e400" << 1.0 << false << 0.0;
        QTest::newRow("nan") << "en_US" << "nan" << 1.0 << false << 0.0;
    }
    void typedText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(double, step);
        QFETCH(bool, committed);
        QFETCH(double, stored);
        const auto v = ControlRules::typedValue(text, QLocale(locale), 0, 10, step, true, false);
        QCOMPARE(v.has_value(), committed);
        if (committed) QVERIFY2(std::abs(*v - stored) < 1e-9, qPrintable(QString::number(*v)));
    }

    void valueText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::newRow("two places") << 1.234 << 2 << "1.23";
        QTest::newRow("no places") << 1.234 << 0 << "1";
        QTest::newRow("half to even") << 2.5 << 0 << "2";
        QTest::newRow("half to even, up") << 3.5 << 0 << "4";
        QTest::newRow("padded") << 1.5 << 2 << "1.50";
        QTest::newRow("negative places") << 1.5 << -3 << "2";
        QTest::newRow("too many places") << 0.5 << 40 << "0.500000000000000";
        QTest::newRow("negative") << -0.25 << 1 << "-0.2";
    }
    void valueText()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(ControlRules::valueText(value, places), text);
    }

    // The closed capsule always writes a full stop; the open box the locale's sign.
    void valueTextIgnoresTheLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ControlRules::valueText(1.5, 2), QStringLiteral("1.50"));
        QCOMPARE(ControlRules::boxText(1.5), QStringLiteral("1,5"));
        QCOMPARE(ControlRules::boxText(12345.678901), QStringLiteral("12345,6789"));
        QLocale::setDefault(previous);
        QCOMPARE(ControlRules::boxText(2.0, QLocale(QLocale::English)), QStringLiteral("2"));
    }

    void arrows_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("clamps");
        QTest::addColumn<QList<double>>("steps");
        QTest::newRow("9.5 up twice, clamped") << 9.5 << true << true << QList<double>{10, 10};
        QTest::newRow("0 down, not clamped") << 0.0 << false << false << QList<double>{-1, -2};
        QTest::newRow("0 down, clamped") << 0.0 << false << true << QList<double>{0, 0};
    }
    void arrows()
    {
        QFETCH(double, value);
        QFETCH(bool, up);
        QFETCH(bool, clamps);
        QFETCH(QList<double>, steps);
        for (double expected : steps) {
            value = ControlRules::arrowStepped(value, 1, up, 0, 10, clamps, clamps);
            QCOMPARE(value, expected);
        }
    }

    // The bars, the wallpaper background and the slider picker.

    void barFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("fraction");
        QTest::newRow("half") << 0.5 << 0.0 << 1.0 << 0.5;
        QTest::newRow("below") << -1.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("above") << 3.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("equal bounds") << 1.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("not a number") << std::nan("") << 0.0 << 1.0 << 0.0;
        QTest::newRow("infinite") << HUGE_VAL << 0.0 << 1.0 << 0.0;
    }
    void barFraction()
    {
        QFETCH(double, value);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, fraction);
        QCOMPARE(ControlRules::clampedFraction(value, lower, upper), fraction);
    }

    void glowAndColours()
    {
        QCOMPARE(ControlRules::glowOpacity(0.3, false), 0.9);
        QCOMPARE(ControlRules::glowOpacity(1.4, true), 1.0);
        QCOMPARE(ControlRules::glowOpacity(-0.2, true), 0.0);
        QCOMPARE(ControlRules::glowOpacity(std::nan(""), true), 0.0);
        const QColor white(Qt::white), red(Qt::red), blue(Qt::blue), green(Qt::green);
        QCOMPARE(ControlRules::gradientColors({}), (QVariantList{white, white}));
        QCOMPARE(ControlRules::gradientColors({red}), (QVariantList{red, red}));
        QCOMPARE(ControlRules::gradientColors({red, blue, green}), (QVariantList{red, blue}));
    }

    void wallpaperScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("effective");
        QTest::newRow("the panes' numbers") << 1.06 << 6.0 << 100.0 << 40.0 << 1.3;
        QTest::newRow("no blur") << 1.06 << 0.0 << 100.0 << 40.0 << 1.06;
        QTest::newRow("negative blur") << 1.06 << -4.0 << 100.0 << 40.0 << 1.06;
        QTest::newRow("scale below 1") << 0.5 << 0.0 << 100.0 << 40.0 << 1.0;
        QTest::newRow("not-a-number scale") << std::nan("") << 0.0 << 100.0 << 40.0 << 1.0;
        QTest::newRow("not-a-number blur") << 1.0 << std::nan("") << 100.0 << 40.0 << 1.0;
        QTest::newRow("thin frame divides by 1") << 1.0 << 2.0 << 0.5 << 100.0 << 4.5;
    }
    void wallpaperScale()
    {
        QFETCH(double, scale);
        QFETCH(double, blur);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, effective);
        QVERIFY(std::abs(ControlRules::wallpaperScale(scale, blur, width, height) - effective) < 1e-9);
    }

    void segmentedPicker()
    {
        QCOMPARE(ControlRules::ringRadius(false), 13.0);
        QCOMPARE(ControlRules::ringRadius(true), 14.0);
        // The selection check: kept, first enabled, first of all disabled, none.
        const QVariantList values{"a", "b", "c"};
        QCOMPARE(ControlRules::selectionCheckIndex(values, {false, false, false}, "b"), -1);
        QCOMPARE(ControlRules::selectionCheckIndex(values, {true, false, false}, "hidden"), 1);
        QCOMPARE(ControlRules::selectionCheckIndex(values, {true, true, true}, "hidden"), 0);
        QCOMPARE(ControlRules::selectionCheckIndex({}, {}, "hidden"), -1);
        // Picker data maps compare by their value.
        QVERIFY(ControlRules::sameValue(QVariantMap{{"value", "fast"}, {"title", "Fast"}}, "fast"));
        // Hit testing: the selected segment only when it explains itself.
        QVERIFY(!ControlRules::segmentHitTestable(true, false, false));
        QVERIFY(ControlRules::segmentHitTestable(true, true, true));
        QVERIFY(!ControlRules::segmentHitTestable(false, true, false));
        QVERIFY(ControlRules::segmentHitTestable(false, true, true));
        QVERIFY(ControlRules::segmentHitTestable(false, false, false));
    }

    void sliderPicker()
    {
        const QVariantList options{"a", "b", "c", "b"};
        QCOMPARE(ControlRules::sliderPosition(options, "b"), 1);   // the first occurrence
        QCOMPARE(ControlRules::sliderPosition(options, "z"), 0);
        QCOMPARE(ControlRules::optionIndex(1.9, 4), 1);             // truncated
        QCOMPARE(ControlRules::optionIndex(7, 4), 3);
        QCOMPARE(ControlRules::optionIndex(-1, 4), 0);
        QCOMPARE(ControlRules::optionIndex(0, 0), -1);              // no options: nothing to write
    }

    void grouping_data()
    {
        QTest::addColumn<QVariantList>("groups");
        QTest::addColumn<QString>("shape");
        QTest::newRow("a b | | c") << QVariantList{QVariantList{"a", "b"}, QVariantList{}, QVariantList{"c"}} << "a b | c";
        QTest::newRow("| a") << QVariantList{QVariantList{}, QVariantList{"a"}} << "a";
        QTest::newRow("none") << QVariantList{} << "";
        QTest::newRow("a | | b |") << QVariantList{QVariantList{"a"}, QVariantList{}, QVariantList{"b"}, QVariantList{}} << "a | b";
    }
    void grouping()
    {
        QFETCH(QVariantList, groups);
        QFETCH(QString, shape);
        QStringList parts;
        for (const auto& e : ControlRules::grouped(groups)) {
            const QVariantMap m = e.toMap();
            parts.append(m.value("separator").toBool() ? QStringLiteral("|") : m.value("value").toString());
        }
        QCOMPARE(parts.join(' '), shape);
    }

    void menuItemIdentity()
    {
        const auto a = DropdownMenuItem::of(QStringLiteral("a"));
        QCOMPARE(DropdownMenuItem::separator(), DropdownMenuItem::separator());
        QVERIFY(!(a == DropdownMenuItem::separator()));
        QVERIFY(!(a == DropdownMenuItem::of(QStringLiteral("b"))));
        QCOMPARE(qHash(a), qHash(DropdownMenuItem::of(QStringLiteral("a"))));
        QVERIFY(qHash(a) != qHash(DropdownMenuItem::separator()));
    }

    // The volume slider.

    // Twenty changes in 0.1 s: the first is reported, then at most one per 0.075 s.
    void dragReportsAreRateLimited()
    {
        SliderWorld w(0.2);
        w.model.beginDrag();
        for (int i = 1; i <= 20; ++i) {
            w.scheduler.advance(0.005);
            w.model.changeDrag(i);
        }
        QVERIFY2(w.reports.size() <= 2, qPrintable(QString::number(w.reports.size())));
        QVERIFY(std::abs(w.reports.first() - 0.21) < 1e-9);
        QVERIFY(w.writes.isEmpty());   // nothing stored while dragging
        w.model.endDrag();
        QCOMPARE(w.editing, (QList<bool>{true, false}));
        QVERIFY(std::abs(w.model.value() - 0.4) < 1e-9);
    }

    // A full-width drag reaches U; beyond it the reports stay in range; a drag
    // past an end and back is measured from where it started.
    void dragEnds_data()
    {
        QTest::addColumn<QList<double>>("travel");
        QTest::addColumn<double>("committed");
        QTest::newRow("full width") << QList<double>{100} << 1.0;
        QTest::newRow("beyond the end") << QList<double>{150, 180} << 1.0;
        QTest::newRow("beyond the start and back") << QList<double>{-80, 30} << 0.3;
    }
    void dragEnds()
    {
        QFETCH(QList<double>, travel);
        QFETCH(double, committed);
        SliderWorld w(0.0);
        w.model.beginDrag();
        for (double t : travel) {
            w.scheduler.advance(0.1);
            w.model.changeDrag(t);
        }
        for (double r : w.reports) QVERIFY(r >= 0 && r <= 1);
        w.model.endDrag();
        QVERIFY(std::abs(w.model.value() - committed) < 1e-9);
        QVERIFY(std::abs(w.model.localRealProgress() - committed) < 1e-9);
        QCOMPARE(w.model.localTempProgress(), 0.0);
        QCOMPARE(w.writes.size(), 1);
    }

    void removalMidDragCommits()
    {
        SliderWorld w(0.5);
        w.model.beginDrag();
        w.model.changeDrag(20);
        w.reports.clear();
        w.model.disappear();
        QVERIFY(std::abs(w.model.value() - 0.7) < 1e-9);
        QCOMPARE(w.reports.size(), 1);
        QVERIFY(std::abs(w.reports.first() - 0.7) < 1e-9);
        QCOMPARE(w.editing, (QList<bool>{true, false}));
        QVERIFY(!w.model.isActive());
        // Nothing pending: a second removal does nothing.
        w.model.disappear();
        QCOMPARE(w.writes.size(), 1);
    }

    // Icons step by a tenth of the span, held at the bounds, and report again at a bound.
    void iconSteps()
    {
        SliderWorld w(0.05);
        w.model.step(false);
        QCOMPARE(w.model.value(), 0.0);
        QVERIFY(w.model.showsSlash());
        w.model.step(false);
        QCOMPARE(w.reports, (QList<double>{0, 0}));
        QCOMPARE(w.editing, (QList<bool>{false, false}));
        SliderWorld loud(0.95);
        loud.model.step(true);
        QCOMPARE(loud.model.value(), 1.0);
    }

    // The slash compares the shown value with zero, not with the lower bound.
    void slashOnlyAtZero()
    {
        SliderWorld w(5, 5, 10);
        QVERIFY(!w.model.showsSlash());
        w.model.step(false);
        QVERIFY(!w.model.showsSlash());
        SliderWorld zero(0.3);
        zero.model.tapTrack(0);
        QVERIFY(zero.model.showsSlash());
    }

    // With L = U every progress is 0 and every live value is L.
    void emptyRange()
    {
        SliderWorld w(3, 3, 3);
        QCOMPARE(w.model.localRealProgress(), 0.0);
        w.model.setValue(4);
        QCOMPARE(w.model.localRealProgress(), 0.0);
        w.model.tapTrack(50);
        QCOMPARE(w.writes, (QList<double>{3}));
        for (double v : w.writes) QVERIFY(std::isfinite(v));
    }

    // A track of width 0 is absent: taps and drag changes move nothing, and
    // nothing that is not a number is ever written.
    void zeroWidthTrack()
    {
        SliderWorld w(0.4, 0, 1, 0);
        w.model.tapTrack(10);
        QVERIFY(w.writes.isEmpty());
        QVERIFY(w.reports.isEmpty());
        w.model.beginDrag();
        w.model.changeDrag(30);
        QVERIFY(w.reports.isEmpty());
        w.model.endDrag();
        QCOMPARE(w.writes, (QList<double>{0.4}));
        QCOMPARE(w.editing, (QList<bool>{true, false}));
        w.model.setTrackWidth(std::nan(""));
        QCOMPARE(w.model.trackWidth(), 0.0);
    }

    // Outside changes glide the fill, but not while a drag runs.
    void outsideChanges()
    {
        SliderWorld w(0.2);
        w.model.setValue(0.6);
        QCOMPARE(w.model.localRealProgress(), 0.6);
        QCOMPARE(w.model.fillMotion().value("kind").toString(), QStringLiteral("spring"));
        w.model.beginDrag();
        w.model.setValue(0.9);
        QCOMPARE(w.model.localRealProgress(), 0.6);
        w.model.endDrag();
        QCOMPARE(w.model.value(), 0.6);   // the drag's end overwrites the outside change
    }

    // A value outside the range starts with a clamped fill.
    void outOfRangeStart()
    {
        SliderWorld w(1.5);
        QCOMPARE(w.model.localRealProgress(), 1.0);
        QCOMPARE(w.model.shownValue(), 1.5);
    }

    // The native menu.

    void menuRebuildsOnlyForStructure()
    {
        NativeMenuPicker picker;
        picker.setEntries({entry("a", "A"), entry("b", "B")});
        QCOMPARE(picker.rebuildCount(), 1);
        picker.setEntries({entry("a", "Alpha"), entry("b", "Beta")});
        QCOMPARE(picker.rebuildCount(), 1);
        QCOMPARE(picker.menu().actions().at(0)->text(), QStringLiteral("Alpha"));
        picker.setEntries({entry("a", "Alpha"), separator(), entry("b", "Beta")});
        QCOMPARE(picker.rebuildCount(), 2);
        picker.setEntries({entry("a", "Alpha"), entry("c", "C"), entry("b", "Beta")});
        QCOMPARE(picker.rebuildCount(), 3);
        picker.setSelection("c");
        QCOMPARE(picker.rebuildCount(), 3);
        QCOMPARE(picker.selectedIndex(), 1);
        QVERIFY(picker.menu().actions().at(1)->isChecked());
        QVERIFY(!picker.menu().actions().at(0)->isChecked());
    }

    void menuEntries()
    {
        NativeMenuPicker picker;
        picker.setEntries({entry("h", "Header", true), entry("a", "A"), separator(), entry("a", "A again")});
        picker.setSelection("a");
        const auto actions = picker.menu().actions();
        QVERIFY(!actions.at(0)->isEnabled());          // headers cannot be chosen
        QVERIFY(actions.at(1)->isChecked() && actions.at(3)->isChecked());   // equal values: both checked
        QCOMPARE(picker.selectedIndex(), 1);            // the first of them is current
        QSignalSpy chosen(&picker, &NativeMenuPicker::chosen);
        picker.choose(0);   // header
        picker.choose(2);   // separator
        picker.choose(9);   // out of range
        QCOMPARE(chosen.count(), 0);
        picker.choose(3);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("a"));
        // No entries: an empty menu and no current entry.
        picker.setEntries({});
        QVERIFY(picker.menu().actions().isEmpty());
        QCOMPARE(picker.selectedIndex(), -1);
    }

    // A label from outside (a display's name) reads as itself: no shortcut mark, no reordering.
    void outsideLabels()
    {
        NativeMenuPicker picker;
        picker.setEntries({entry("a", "Tom & Jerry"), entry("b", QStringLiteral("\u202EyalpsiD"))});
        const auto actions = picker.menu().actions();
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Tom && Jerry"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("yalpsiD"));
        const QJsonArray state = picker.openMenuState().value("entries").toArray();
        QCOMPARE(state.at(0).toObject().value("title").toString(), QStringLiteral("Tom & Jerry"));
        QSignalSpy chosen(&picker, &NativeMenuPicker::chosen);
        QVERIFY(picker.chooseTitled("Tom & Jerry"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("a"));
    }

    // Opening on V: V's first highlight is not reported; W, V again, and the close are.
    void hoverSequence()
    {
        NativeMenuPicker picker;
        picker.setEntries({entry("v", "V"), entry("w", "W"), entry("h", "H", true)});
        picker.setSelection("v");
        QStringList heard;
        connect(&picker, &NativeMenuPicker::hovered, &picker, [&heard](const QVariant& v) {
            heard.append(v.isValid() ? v.toString() : QStringLiteral("none"));
        });
        const auto actions = picker.menu().actions();
        picker.menuWillOpen();
        picker.highlight(actions.at(0));
        picker.highlight(actions.at(1));
        picker.highlight(actions.at(0));
        picker.highlight(actions.at(2));   // a header reports no option
        picker.menuDidClose();
        QCOMPARE(heard, (QStringList{"w", "v", "none", "none"}));
        // A current value that matches no entry: the first highlight is reported.
        heard.clear();
        picker.setSelection("zzz");
        picker.menuWillOpen();
        picker.highlight(actions.at(0));
        QCOMPARE(heard, (QStringList{"v"}));
    }

    void disabledMenuDoesNotOpen()
    {
        NativeMenuPicker picker;
        picker.setEntries({entry("a", "A")});
        picker.setDisabled(true);
        picker.popup(nullptr);
        QVERIFY(!picker.isOpen());
        QCOMPARE(NativeMenuPicker::openPicker(), nullptr);
    }
};

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
