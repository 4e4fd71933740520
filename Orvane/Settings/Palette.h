#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

// One named colour of the palette table (Resources/colors.json), with its value
// for the light and the dark appearance.
struct ColorResource {
    QString name;
    QColor light;
    QColor dark;

    QColor color(bool darkAppearance) const { return darkAppearance ? dark : light; }
    bool operator==(const ColorResource&) const = default;
};

// The application's named colours, for C++ and QML. The table is read once, on
// the first request for any colour; each resource lives for the process.
//   C++: ColorAssets::OrvaneRoseColor().color(Palette::shared().isDark())
//   QML: ColorPalette.colors.OrvaneRoseColor, ColorPalette.color("ButtonBorder")
// (QtQuick has a type named Palette of its own, which would shadow ours.)
class Palette : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorPalette)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY appearanceChanged)
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY appearanceChanged)
    // The hierarchical foreground styles, the system grey and the one accent colour.
    Q_PROPERTY(QColor primary READ primary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor quaternary READ quaternary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor quinary READ quinary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor systemGray READ systemGray NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
public:
    static Palette& shared();
    static Palette* create(QQmlEngine*, QJSEngine*);

    // A table read from other JSON (tests); the shared one reads the resource.
    explicit Palette(const QByteArray& json, QObject* parent = nullptr);

    bool isDark() const { return m_dark; }
    // Pins the appearance; until then it follows the application palette.
    void setDark(bool dark);

    // The resource of a name; an unknown name is logged once and yields a
    // transparent resource, so a view draws nothing rather than a wrong colour.
    const ColorResource& resource(const QString& name) const;
    QStringList names() const { return m_order; }
    QVariantMap colors() const;

    Q_INVOKABLE QColor color(const QString& name) const { return resource(name).color(m_dark); }
    Q_INVOKABLE QColor colorFor(const QString& name, bool dark) const { return resource(name).color(dark); }
    // The colour helpers, for views.
    Q_INVOKABLE QColor blended(const QColor& base, double fraction, const QColor& other) const;
    Q_INVOKABLE double luminance(const QColor& color) const;
    Q_INVOKABLE QColor brightened(const QColor& color, double amount) const;
    Q_INVOKABLE QColor saturated(const QColor& color, double amount) const;

    QColor primary() const { return color(QStringLiteral("PrimaryLabel")); }
    QColor secondary() const { return color(QStringLiteral("SecondaryLabel")); }
    QColor tertiary() const { return color(QStringLiteral("TertiaryLabel")); }
    QColor quaternary() const { return color(QStringLiteral("QuaternaryLabel")); }
    QColor quinary() const { return color(QStringLiteral("QuinaryLabel")); }
    QColor systemGray() const { return color(QStringLiteral("SystemGray")); }
    QColor accent() const { return color(QStringLiteral("AccentColor")); }

signals:
    void appearanceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSystem();
    QHash<QString, std::shared_ptr<ColorResource>> m_resources;
    QStringList m_order;
    bool m_dark = true;
    bool m_pinned = false;
};

// The asset names, in the order of the table.
#define ORVANE_COLOR_ASSETS(X) \
    X(OrvaneAmberColor) \
    X(OrvaneAmberBrightColor) \
    X(OrvaneAmberBrighterColor) \
    X(OrvaneApricotColor) \
    X(OrvaneCoralColor) \
    X(OrvaneEmeraldColor) \
    X(OrvaneFuchsiaColor) \
    X(OrvaneFuchsiaBrightColor) \
    X(OrvaneGreenColor) \
    X(OrvaneIndigoColor) \
    X(OrvanePinkColor) \
    X(OrvanePrimaryColor) \
    X(OrvanePurpleColor) \
    X(OrvaneRoseColor) \
    X(OrvaneSkyColor) \
    X(OrvaneSkyBrightColor) \
    X(OrvaneSkyDarkColor) \
    X(OrvaneSlateColor) \
    X(OrvaneStoneColor) \
    X(OrvaneStoneBrightColor) \
    X(OrvaneStoneBrighterColor) \
    X(OrvaneStoneDarkColor) \
    X(OrvaneStoneDarkerColor) \
    X(OrvaneStoneWhiteColor) \
    X(OrvaneTealColor) \
    X(OrvaneVioletColor) \
    X(ButtonBackground) \
    X(ButtonBorder) \
    X(ButtonHighlight) \
    X(ButtonShadow) \
    X(BorderedButtonBackground) \
    X(BorderedButtonFocusBackground) \
    X(BorderedButtonInnerBorder) \
    X(NestedButtonBackground) \
    X(NestedButtonBorder) \
    X(NestedButtonHighlight) \
    X(NestedButtonShadow) \
    X(PopoverButtonBackground) \
    X(PopoverButtonBorder) \
    X(PopoverButtonHighlight) \
    X(PopoverButtonShadow) \
    X(SegmentedButtonBackground) \
    X(SegmentedButtonFocusBackground) \
    X(SegmentedButtonInnerBorder) \
    X(SegmentedButtonOuterBorder) \
    X(ContainerBackground) \
    X(ContainerLightBackground) \
    X(ContainerInnerBorder) \
    X(ContainerOuterBorder) \
    X(ModalBackground) \
    X(ModalShadow) \
    X(ModalBorder) \
    X(ModalHighlight) \
    X(ChargingColor) \
    X(LowBatteryColor) \
    X(PrimaryLabel) \
    X(SecondaryLabel) \
    X(TertiaryLabel) \
    X(QuaternaryLabel) \
    X(QuinaryLabel) \
    X(SystemGray) \
    X(AccentColor)

// One accessor per asset: ColorAssets::OrvaneRoseColor().
namespace ColorAssets {
#define ORVANE_DECLARE_COLOR_ASSET(asset) const ColorResource& asset();
ORVANE_COLOR_ASSETS(ORVANE_DECLARE_COLOR_ASSET)
#undef ORVANE_DECLARE_COLOR_ASSET
// Every asset name the code asks for.
QStringList names();
}
