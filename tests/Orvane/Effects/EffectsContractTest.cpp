#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The effects' cost contract (Orvane/Effects/README.md), checked over every view
// the program ships: none uses an effect that builds a shader per radius or
// sample count while it runs, and none asks the renderer for mipmaps (the
// software rasteriser builds their generation's program anew in every process,
// stalling the first frame that needs them).
class EffectsContractTest : public QObject {
    Q_OBJECT
private slots:
    void noViewBreaksTheContract_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("a shader built per radius") << QStringLiteral(
            R"(\b(GaussianBlur|DropShadow|Glow|InnerShadow|MaskedBlur|DirectionalBlur|RadialBlur|ZoomBlur|Blend|RecursiveBlur)\s*\{)");
        QTest::newRow("mipmaps from the renderer") << QStringLiteral(R"(\b(mipmap\s*:\s*(?!false\b)\S+))");
    }
    void noViewBreaksTheContract()
    {
        QFETCH(QString, pattern);
        const QRegularExpression breaks(pattern);
        int files = 0;
        QStringList offenders;
        QDirIterator it(QStringLiteral(":/Orvane"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            const auto match = breaks.match(text);
            if (match.hasMatch()) offenders << file.fileName() + QStringLiteral(": ") + match.captured(1);
        }
        QVERIFY2(files > 20, "the views are not in the resources");
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(EffectsContractTest)
#include "EffectsContractTest.moc"
