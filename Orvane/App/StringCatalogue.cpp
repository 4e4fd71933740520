#include "Orvane/App/StringCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcStrings, "com.pruvelkaston.Orvane.StringCatalogue")

StringCatalogue::StringCatalogue()
{
    const QDir dir(QStringLiteral(":/Orvane/Resources/strings"));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (!doc.isObject()) {
            qCWarning(lcStrings) << "string table" << name << "is not a JSON object:" << error.errorString();
            continue;
        }
        const QJsonObject table = doc.object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (m_texts.contains(it.key())) qCWarning(lcStrings) << "key defined twice:" << it.key();
            m_texts.insert(it.key(), it.value().toString());
        }
    }
}

StringCatalogue& StringCatalogue::shared()
{
    static StringCatalogue* catalogue = new StringCatalogue;   // lives for the process
    return *catalogue;
}

void StringCatalogue::install()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = QCoreApplication::installTranslator(&shared());
}

QString StringCatalogue::text(const QString& key) const
{
    const auto it = m_texts.constFind(key);
    if (it != m_texts.cend()) return *it;
    static QSet<QString> reported;
    if (!reported.contains(key)) {
        reported.insert(key);
        qCWarning(lcStrings) << "no text for" << key;
    }
    return key;
}

QString StringCatalogue::translate(const char* context, const char* sourceText, const char*, int) const
{
    // qtTrId passes the id as the source text with no context.
    if (context && *context) return {};
    if (!sourceText) return {};
    return text(QString::fromUtf8(sourceText));
}

QString tr(const char* key) { return StringCatalogue::shared().text(QString::fromUtf8(key)); }
