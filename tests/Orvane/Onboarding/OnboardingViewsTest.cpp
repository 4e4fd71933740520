// The onboarding pages as they are drawn: the permission page's hint, the
// introduction's gesture cards and its ambiance under the pointer.
#include "Orvane/Effects/QuickHarness.h"
#include "Orvane/Effects/XvfbRelaunch.h"

#include "Orvane/App/StringCatalogue.h"
#include "Orvane/Onboarding/IntroViewModel.h"
#include "Orvane/Settings/Palette.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Updates/AmbianceField.h"
#include "Runtime/Scheduler.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
QQuickItem* find(QQuickItem* from, const QString& name)
{
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
}

void keepPicture(const QImage& image, const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {}
    if (!dir.exists(QStringLiteral("CMakeCache.txt"))) return;
    dir.mkpath(QStringLiteral("artifacts"));
    image.save(dir.filePath(QStringLiteral("artifacts/") + name));
}
}

class OnboardingViewsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void initTestCase()
    {
        SettingsStore::setShared(new SettingsStore(m_dir.filePath(QStringLiteral("com.pruvelkaston.Orvane.json"))));
        StringCatalogue::install();
    }

    // The hint is 14.5 points: wider than the same text at 14 and narrower than at 15.
    void theHintKeepsItsHalfPoint()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Item {
                PermissionPageFrame { appName: "Orvane"; descriptionKey: "onboarding.music.permissionDescription" }
                Text { objectName: "at14"; font.pixelSize: 14; font.weight: Font.Medium }
                Text { objectName: "at15"; font.pixelSize: 15; font.weight: Font.Medium }
            })", {}, {480, 720});
        QVERIFY(root);
        QQuickItem* hint = find(root, QStringLiteral("hint"));
        QVERIFY(hint);
        QCOMPARE(hint->property("pointSize").toDouble(), 14.5);
        QQuickItem* at14 = find(root, QStringLiteral("at14"));
        QQuickItem* at15 = find(root, QStringLiteral("at15"));
        at14->setProperty("text", hint->property("text"));
        at15->setProperty("text", hint->property("text"));
        const double w = hint->implicitWidth();
        QVERIFY2(at14->implicitWidth() + 1 < w && w < at15->implicitWidth() - 1,
                 qPrintable(QStringLiteral("%1 < %2 < %3").arg(at14->implicitWidth()).arg(w).arg(at15->implicitWidth())));
    }

    // The three cards share the row's height: each glyph at the top, each
    // caption at the bottom, with no fixed gap under the glyph of the tallest;
    // the rules between them are as high as the row.
    void theCardsShareTheRowsHeight()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load("import QtQuick\nimport Orvane\nIntroView { appName: \"Orvane\" }", {}, {560, 760});
        QVERIFY(root);
        QQuickItem* row = find(root, QStringLiteral("cardRow"));
        QVERIFY(row);
        const double height = row->property("cardHeight").toDouble();
        double tallestCaption = 0;
        for (QQuickItem* child : row->childItems()) {
            QCOMPARE(child->height(), height);
            QQuickItem* caption = find(child, QStringLiteral("caption"));
            if (!caption) continue;   // a rule
            QCOMPARE(find(child, QStringLiteral("glyphArea"))->y(), 0.0);
            QCOMPARE(caption->y() + caption->height(), height);
            tallestCaption = std::max(tallestCaption, caption->height());
        }
        QVERIFY(tallestCaption > 0);
        QCOMPARE(height, 32 + 1 + 1 + tallestCaption);
    }

    // The gesture glyph runs from the primary colour at its top to the
    // secondary colour at half opacity at its bottom.
    void theGestureGlyphIsAGradient()
    {
        Palette::shared().setDark(true);
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Rectangle {
                width: 160; height: 120; color: "black"
                GestureCard { objectName: "card"; x: 24; y: 16; kind: "expandedView" }
            })", {}, {160, 120});
        QVERIFY(root);
        harness.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
        harness.advance(0.1);
        QQuickItem* shape = find(root, QStringLiteral("glyphShape"));
        QVERIFY(shape);
        const QImage image = harness.window()->grabWindow();
        keepPicture(image, QStringLiteral("onboarding-gesture-glyph.png"));
        const QRectF box = shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height()));
        // The brightest pixel of each band of the glyph: the top band's is near the
        // primary colour, the bottom band's far dimmer.
        const auto brightest = [&](double from, double to) {
            int most = 0;
            for (int y = int(box.top() + box.height() * from); y < int(box.top() + box.height() * to); ++y)
                for (int x = int(box.left()); x < int(box.right()); ++x) most = std::max(most, qGray(image.pixel(x, y)));
            return most;
        };
        const int top = brightest(0.05, 0.3);
        const int bottom = brightest(0.75, 0.95);
        QVERIFY2(top > 120 && bottom > 0 && bottom < top - 40, qPrintable(QStringLiteral("top %1 bottom %2").arg(top).arg(bottom)));
    }

    // The introduction's ambiance: hidden by opacity at rest, where it asks for no
    // frames; under the pointer its glowing dots light the header to the right of its
    // centre; once the hover lapses it stops again.
    void theAmbianceRunsOnlyWhileLit()
    {
        Palette::shared().setDark(true);
        ManualScheduler scheduler;
        Scheduler::setMain(&scheduler);
        IntroViewModel page({scheduler, nullptr, {}});
        {
            QuickHarness harness;
            QQuickItem* root = harness.load(
                "import QtQuick\nimport Orvane\nRectangle { width: 560; height: 760; color: \"black\"\n"
                "IntroView { appName: \"Orvane\"; page: introPage } }",
                {{QStringLiteral("introPage"), QVariant::fromValue<QObject*>(&page)}}, {560, 760});
            QVERIFY(root);
            harness.window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(harness.window()));
            const auto advance = [&](double seconds) {
                for (double left = seconds; left > 1e-9; left -= 1.0 / 60) {
                    scheduler.advance(std::min(left, 1.0 / 60));
                    harness.advance(std::min(left, 1.0 / 60));
                }
            };
            auto* field = qobject_cast<AmbianceField*>(find(root, QStringLiteral("particles")));
            QVERIFY(field);
            advance(2);
            QVERIFY(!field->isRunning());

            page.handleHover(true);
            advance(3);
            QVERIFY(field->isRunning());
            QCOMPARE(field->dotCount(), 40);   // 10 a second for 4 s: it ran on while hidden
            // What the field adds to the lit header: the window with it and without it.
            const QImage lit = harness.window()->grabWindow();
            keepPicture(lit, QStringLiteral("onboarding-intro-ambiance.png"));
            field->setVisible(false);
            QVERIFY(!field->isRunning());
            const QImage bare = harness.window()->grabWindow();
            field->setVisible(true);
            const QPointF middle = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
            int added = 0, brighter = 0;
            QStringList astray;
            for (int y = 0; y < lit.height(); ++y) {
                for (int x = 0; x < lit.width(); ++x) {
                    const QColor a = lit.pixelColor(x, y), b = bare.pixelColor(x, y);
                    if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <= 6)
                        continue;
                    ++added;
                    if (a.lightness() > b.lightness()) ++brighter;
                    // Dots show from a third of their life, clear of the centre, and drift
                    // at most 0.2 x 240 x 2 units; a glow reaches 14 units.
                    if (x < middle.x() - 15 || std::hypot(x - middle.x(), y - middle.y()) > 96 + 15)
                        astray << QStringLiteral("%1,%2").arg(x).arg(y);
                }
            }
            QVERIFY2(added > 40 && brighter > added / 2 && astray.isEmpty(),
                     qPrintable(QStringLiteral("%1 pixels added, %2 brighter; astray: %3")
                                    .arg(added).arg(brighter).arg(astray.mid(0, 10).join(' '))));

            // The hover lapses after 4.75 s and its spring settles.
            advance(4);
            QVERIFY(!page.isHovering());
            QVERIFY(!field->isRunning());
        }
        Scheduler::setMain(nullptr);
    }
};

// The glyph's gradient is a layer, which renders only with a real scene graph.
int main(int argc, char** argv)
{
    if (const auto code = relaunchUnderXvfb(argc, argv)) return *code;
    QApplication app(argc, argv);
    OnboardingViewsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "OnboardingViewsTest.moc"
