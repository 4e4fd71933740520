#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The effects' cost contract (Orvane/Effects/README.md), checked over every view
// the program ships: none uses an effect that builds a shader per radius or
// sample count while it runs.
class EffectsContractTest : public QObject {
    Q_OBJECT
private slots:
    void noViewBuildsShadersAtRunTime()
    {
        const QRegularExpression builtAtRunTime(QStringLiteral(
            R"(\b(GaussianBlur|DropShadow|Glow|InnerShadow|MaskedBlur|DirectionalBlur|RadialBlur|ZoomBlur|Blend|RecursiveBlur)\s*\{)"));
        int files = 0;
        QStringList offenders;
        QDirIterator it(QStringLiteral(":/Orvane"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            const auto match = builtAtRunTime.match(text);
            if (match.hasMatch()) offenders << file.fileName() + QStringLiteral(": ") + match.captured(1);
        }
        QVERIFY2(files > 20, "the views are not in the resources");
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(EffectsContractTest)
#include "EffectsContractTest.moc"
