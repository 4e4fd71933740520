#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

// The notch is drawn in the dark scheme whatever the system appearance, so named
// colours are taken in their dark values.
#include <QtQml/qqmlregistration.h>

// The numbers of the volume and brightness heads-up displays. Levels are the
// managers' single-precision values, so the bounds below compare as floats.
// `uses` is whether the notch is drawn with notch metrics (sizes shrink without).
class HudMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit HudMetrics(QObject* parent = nullptr) : QObject(parent) {}

    // Leading side.
    Q_INVOKABLE static double symbolPointSize(bool uses) { return uses ? 13.5 : 11.5; }
    Q_INVOKABLE static double iconFrame(bool uses) { return uses ? 20 : 18; }
    Q_INVOKABLE static double leadingSpacing(bool uses) { return uses ? 7 : 6; }
    Q_INVOKABLE static double leadingPadding(bool uses) { return uses ? 7 : 5.5; }
    Q_INVOKABLE static double labelFontSize() { return 12; }
    Q_INVOKABLE static double labelKerning() { return 0.1; }
    // The speaker glyph moves right as its waves go, so that what shows stays centred.
    Q_INVOKABLE static double speakerOffset(float volume);
    // Wave 1 shows above 0.25, wave 2 from 0.75; a hidden wave is transparent at half height.
    Q_INVOKABLE static bool waveShown(float volume, int wave);
    Q_INVOKABLE static double waveOpacity(float volume, int wave) { return waveShown(volume, wave) ? 1 : 0; }
    Q_INVOKABLE static double waveScaleY(float volume, int wave) { return waveShown(volume, wave) ? 1 : 0.5; }
    Q_INVOKABLE static double waveOffsetX(int wave) { return wave == 1 ? 1.5 : 3; }
    Q_INVOKABLE static double muteSlashScaleX(bool muted) { return muted ? 1 : 0; }
    Q_INVOKABLE static double muteSlashOpacity(bool muted) { return muted ? 1 : 0; }
    // The device picture instead of the speaker: a captured device that is not a
    // computer, and the setting (`volumeOutputDevice`, by case name) asks for the device.
    Q_INVOKABLE static bool showsDeviceImage(const QString& deviceCase, const QString& volumeOutputDevice);
    Q_INVOKABLE static bool isComputer(const QString& deviceCase);
    Q_INVOKABLE static QString deviceSymbolName(const QString& deviceCase);
    // Symbols from the symbol set are moved left 1 pt with notch metrics (-1 + 1 without).
    Q_INVOKABLE static double deviceIconOffset(bool uses) { return uses ? -1 : 0; }
    // The sun: rays grow outwards from 1.5 to 2.5 pt with the brightness.
    Q_INVOKABLE static double sunRayScaleY(float brightness) { return 0.6 + 0.4 * double(brightness); }
    Q_INVOKABLE static double sunScale(bool uses) { return uses ? 1.0 : 0.9; }

    // Trailing side.
    Q_INVOKABLE static double trailingSpacing(bool uses) { return uses ? 8 : 7; }
    Q_INVOKABLE static double trailingPadding(bool uses) { return uses ? 11.5 : 10; }
    Q_INVOKABLE static double trailingWidth() { return 68; }
    Q_INVOKABLE static double barHeight() { return 4.75; }
    // The colour asset of the stylized volume bar.
    Q_INVOKABLE static QString stylizedVolumeColorName(float volume);
    // Bar colours by style (`HUDProgressStyle` case name: white, accent, stylized).
    Q_INVOKABLE static QVariantList fillColors(const QString& style, bool isVolume, float level);
    Q_INVOKABLE static QColor emptyColor(const QString& style, bool isVolume, float level);
    Q_INVOKABLE static bool hasGlow(const QString& style) { return style == QLatin1String("stylized"); }
    Q_INVOKABLE static bool progressiveGlow(bool isVolume) { return !isVolume; }
    Q_INVOKABLE static double fillFraction(double value, double lower = 0, double upper = 1);
    Q_INVOKABLE static double glowOpacity(double fraction, bool progressive);
    // The level as a whole number: level x 100 in single precision, "%.0f" (halves to even).
    Q_INVOKABLE static QString percentageText(float level);

    static QColor accentColor();
};
