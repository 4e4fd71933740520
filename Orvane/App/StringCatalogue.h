#pragma once

#include <QHash>
#include <QTranslator>

// The English catalogue behind qtTrId/qsTrId: every JSON file under
// qrc:/Orvane/Resources/strings/ maps localisation keys ("common.sound") to texts.
// A key without a text shows as the key itself, and is logged once.
class StringCatalogue final : public QTranslator {
    Q_OBJECT
public:
    // Loads the catalogue and installs it on the application (once).
    static void install();
    static StringCatalogue& shared();

    bool contains(const QString& key) const { return m_texts.contains(key); }
    QString text(const QString& key) const;

    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    StringCatalogue();
    QHash<QString, QString> m_texts;
};

// Shorthand for a catalogue text with its arguments filled in ("menu.quit" with AppInfo.name).
QString tr(const char* key);
