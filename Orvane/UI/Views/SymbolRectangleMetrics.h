#pragma once

#include <QFont>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The numbers and choices of the symbol tile, for the QML tile and for tests.
class SymbolRectangleMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The content's edge as a fraction of the tile's edge.
    enum ImageScale { Mini, Small, Medium, Large, ExtraLarge, Huge, ExtraHuge };
    Q_ENUM(ImageScale)
    enum ContentKind { NoContent, TextContent, ImageContent, PrivateSymbolContent, SymbolContent };
    Q_ENUM(ContentKind)

    explicit SymbolRectangleMetrics(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static double rawValue(int scale);
    // The case of exactly that raw value, or none.
    static std::optional<ImageScale> imageScale(double raw);
    Q_INVOKABLE static QVariant imageScaleFromRaw(double raw);   // undefined when none

    // The tile's edge: 5/6 of the size with the application-icon padding.
    Q_INVOKABLE static double edge(double size, bool usesAppIconPadding)
    {
        return usesAppIconPadding ? size * 0.8333333333333334 : size;
    }
    // What the tile shows: text over an asset image over a private symbol over a symbol.
    Q_INVOKABLE static int contentKind(const QString& text, const QString& imageName, const QString& internalSystemName,
                                       const QString& name);
    // The private-symbol route. Linux has no private symbols, so it asks the
    // public lookup (through its cache, under "name|size|weight|2|true") and
    // answers whether an image exists; an unknown name draws nothing.
    Q_INVOKABLE static bool resolvesPrivateSymbol(const QString& name, double pointSize, const QString& weight);
    static QString privateSymbolKey(const QString& name, double pointSize, QFont::Weight weight);
    // An asset image of the application's images, looked up only by a plain
    // name ([A-Za-z0-9._-], no ".."); an empty URL for anything else or a missing file.
    Q_INVOKABLE static QUrl assetImageUrl(const QString& name);
};
