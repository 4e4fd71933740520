#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>

#include <optional>
#include <QtQml/qqmlregistration.h>

// The rules of the button, toggle and card styles, kept in one place so that
// tests reach them as tables and the QML styles only draw what they answer.
// The system version is read when asked (a style asks when it is made).
class StyleRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Elements whose corner radii grow on system 26 or later.
    enum Element {
        DefaultButton,    // +1.5
        BorderedButton,   // +4
        SegmentedButton,  // +1
        TopNestedButton,  // top +4, bottom +1
        BottomNestedButton, // top +1, bottom +4
        PopoverButton,    // top +4, bottom +3
        Container,        // +4
        Section,          // +4
        ModalWindow       // +14
    };
    Q_ENUM(Element)

    enum ControlSize { Mini, Small, Regular, Large, ExtraLarge };
    Q_ENUM(ControlSize)

    struct CheckboxMetrics {
        double size = 15, checkmarkSize = 9, cornerRadius = 5, labelSpacing = 8;
        bool operator==(const CheckboxMetrics&) const = default;
    };

    explicit StyleRules(QObject* parent = nullptr) : QObject(parent) {}

    // Whether the system is version 26 or later, asked now.
    Q_INVOKABLE static bool isAtLeast26();

    // The radius an element stores for a radius its creator passes: grown on
    // system 26 or later (for the nested and popover styles, by the top amount).
    static double adjustedRadius(Element element, double radius, bool atLeast26);
    Q_INVOKABLE static double adjustedRadius(int element, double radius) { return adjustedRadius(Element(element), radius, isAtLeast26()); }
    // The four corners top-left, top-right, bottom-left, bottom-right grown by
    // the element's top and bottom amounts.
    static QList<double> adjustedCorners(Element element, const QList<double>& corners, bool atLeast26);
    Q_INVOKABLE static QList<double> adjustedCorners(int element, const QList<double>& corners)
    {
        return adjustedCorners(Element(element), corners, isAtLeast26());
    }

    // A row button is lit when pressed, or when primary in the key window.
    Q_INVOKABLE static bool isLit(bool pressed, bool isPrimary, bool windowIsKey)
    {
        return pressed || (isPrimary && windowIsKey);
    }
    // The hover fill of the rounded button style.
    Q_INVOKABLE static double hoverFillOpacity(bool dark) { return dark ? 0.165 : 0.115; }
    // A pressed coloured button's label is black only above the threshold.
    Q_INVOKABLE static bool coloredLabelIsBlack(const QColor& color, double luminanceThreshold);

    // The checkbox square for a control size, with an explicit size (and a
    // radius that counts only with a size) replacing the table's values.
    static CheckboxMetrics checkboxMetrics(ControlSize size, std::optional<double> explicitSize,
                                           std::optional<double> explicitRadius);
    // The same for QML: `size` and `cornerRadius` undefined or null when absent.
    Q_INVOKABLE static QVariantMap checkboxMetrics(int controlSize, const QVariant& size, const QVariant& cornerRadius);
    // Brightness of an active square's fill with the gradient look: a dark fill
    // lightens, a light one darkens very slightly.
    Q_INVOKABLE static double checkboxFillBrightness(bool isActive, bool usesGradientFill, const QColor& color,
                                                     double luminanceThreshold);
    // Brightness of the whole square while a checked box is pressed.
    Q_INVOKABLE static double checkboxPressBrightness(bool isPressed, bool isOn, bool dark);
    // The named colour of an active square's checkmark when no colour is given.
    Q_INVOKABLE static QString checkmarkColorName(const QColor& color, double luminanceThreshold);

    // The rounded toggle's plate.
    Q_INVOKABLE static bool togglePlateShows(bool enabled, bool isOn, bool hovering, bool showsHoverEffect)
    {
        return enabled && (isOn || (hovering && showsHoverEffect));
    }

    // The segmented button's pressed look and selection tint.
    Q_INVOKABLE static bool segmentedPressedLook(bool pressed, bool enabled, bool showsPressedState)
    {
        return pressed && enabled && showsPressedState;
    }
    Q_INVOKABLE static double segmentedTintOpacity(bool isSelected, bool windowIsKey)
    {
        return isSelected && windowIsKey ? 0.075 : 0;
    }
};
