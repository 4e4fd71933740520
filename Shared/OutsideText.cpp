#include "Shared/OutsideText.h"

namespace OutsideText {

QString cut(const QString& text)
{
    if (text.size() <= maximumLength) return text;
    qsizetype length = maximumLength;
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length);
}

QStringList cut(const QStringList& texts)
{
    QStringList out;
    const qsizetype count = std::min(texts.size(), maximumCount);
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) out.append(cut(texts.at(i)));
    return out;
}

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString shown(const QString& text)
{
    QString out = cut(text);
    out.removeIf(isBidiControl);
    return out;
}

QStringList shown(const QStringList& texts)
{
    QStringList out = cut(texts);
    for (QString& text : out) text.removeIf(isBidiControl);
    return out;
}

QString menuEntry(const QString& text) { return shown(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}
