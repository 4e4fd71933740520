/*
 * Turns a JSON table of light and dark colours into resources looked up by name, and answers
 * colour requests for the current appearance. The shared instance loads the bundled table on first
 * use; after construction the resources stay fixed and only the appearance flag changes. That flag
 * follows the application palette through an event filter until a caller pins it, and a change is
 * announced by one signal that the QML properties depend on. The ColorAssets accessors at the end
 * are generated from the asset list and go through the shared instance.
 */
#include "Orvane/Settings/Palette.h"

#include "Orvane/Settings/ColorMath.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPalette>
#include <QQmlEngine>
#include <QSet>

Q_LOGGING_CATEGORY(lcPalette, "com.pruvelkaston.Orvane.Palette")

namespace {
QByteArray readTable()
{
    QFile file(QStringLiteral(":/Orvane/Resources/colors.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPalette) << "colour table missing from the resources";
        // An empty array is not valid JSON, so the constructor logs a second warning and leaves
        // the table empty.
        return {};
    }
    return file.readAll();
}
}

Palette& Palette::shared()
{
    static Palette* palette = new Palette(readTable());   // lives for the process
    return *palette;
}

Palette* Palette::create(QQmlEngine*, QJSEngine*)
{
    // Without C++ ownership a QML engine could delete the singleton on shutdown while ColorAssets
    // still holds references into it.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

Palette::Palette(const QByteArray& json, QObject* parent) : QObject(parent)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) qCWarning(lcPalette) << "colour table is not a JSON object:" << error.errorString();
    const QJsonObject table = doc.object();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // An entry that is not an object becomes an empty one here, so both colours are invalid
        // and it is skipped below.
        const QJsonObject entry = it.value().toObject();
        auto resource = std::make_shared<ColorResource>();
        resource->name = it.key();
        resource->light = QColor::fromString(entry.value(QLatin1String("light")).toString());
        resource->dark = QColor::fromString(entry.value(QLatin1String("dark")).toString());
        if (!resource->light.isValid() || !resource->dark.isValid()) {
            qCWarning(lcPalette) << "colour" << it.key() << "needs a valid light and dark value";
            continue;
        }
        m_resources.insert(it.key(), resource);
        // QJsonObject iterates by key, so this order is sorted by name, not the order of the file.
        m_order.append(it.key());
    }
    // Without an application object there is nothing to follow, and the appearance keeps its dark
    // default until setDark().
    if (qGuiApp) {
        qGuiApp->installEventFilter(this);
        followSystem();
    }
}

bool Palette::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too, hence the check of
    // the receiver. Returning false lets the event go on to its normal handling.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) followSystem();
    return false;
}

void Palette::followSystem()
{
    if (m_pinned) return;
    // Qt 6.4 has no colour-scheme hint; a dark window background means a dark appearance.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark == m_dark) return;
    m_dark = dark;
    emit appearanceChanged();
}

void Palette::setDark(bool dark)
{
    // Pinning comes before the comparison, so assigning the current value also stops the following
    // of the system.
    m_pinned = true;
    if (dark == m_dark) return;
    m_dark = dark;
    emit appearanceChanged();
}

// The reference stays valid because resources sit behind shared pointers and the table is not
// altered after construction.
const ColorResource& Palette::resource(const QString& name) const
{
    const auto it = m_resources.constFind(name);
    if (it != m_resources.cend()) return **it;
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        qCWarning(lcPalette) << "no colour named" << name;
    }
    static const ColorResource missing{QString(), QColor(Qt::transparent), QColor(Qt::transparent)};
    return missing;
}

QVariantMap Palette::colors() const
{
    QVariantMap map;
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) map.insert(it.key(), (*it)->color(m_dark));
    return map;
}

QColor Palette::blended(const QColor& base, double fraction, const QColor& other) const
{
    return ColorMath::blended(base, fraction, other);
}

double Palette::luminance(const QColor& color) const { return ColorMath::luminance(color); }

QColor Palette::brightened(const QColor& color, double amount) const { return ColorMath::brightened(color, amount); }

QColor Palette::saturated(const QColor& color, double amount) const { return ColorMath::saturated(color, amount); }

namespace ColorAssets {
// The macro argument is both function name and lookup key. The static reference binds at the first
// call, so later calls skip the lookup, and an unknown name stays bound to the transparent
// resource.
#define ORVANE_DEFINE_COLOR_ASSET(asset)                                                      \
    const ColorResource& asset()                                                              \
    {                                                                                         \
        static const ColorResource& resource = Palette::shared().resource(QStringLiteral(#asset)); \
        return resource;                                                                      \
    }
ORVANE_COLOR_ASSETS(ORVANE_DEFINE_COLOR_ASSET)
#undef ORVANE_DEFINE_COLOR_ASSET

QStringList names()
{
    QStringList list;
#define ORVANE_LIST_COLOR_ASSET(asset) list << QStringLiteral(#asset);
    ORVANE_COLOR_ASSETS(ORVANE_LIST_COLOR_ASSET)
#undef ORVANE_LIST_COLOR_ASSET
    return list;
}
}
