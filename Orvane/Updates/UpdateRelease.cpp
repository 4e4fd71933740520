/*
 * Turns the update service's JSON record into a release and answers questions about it: which
 * version it is, whether a system meets its minimum, which asset to fetch. Decoding is all or
 * nothing, so the first value that fails ends it with a reason and no release. The const methods
 * then only read the decoded fields, and parseInteger gives buildNumberValue and
 * isSupportedBySystem one idea of what an integer is. What lasts between calls is the compiled
 * patterns and the last minimum logged, which a mutex guards.
 */
#include "Orvane/Updates/UpdateRelease.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>
#include <mutex>
#include <tuple>

// The update service's category: a release is judged as part of its check.
Q_LOGGING_CATEGORY(lcRelease, "com.pruvelkaston.Orvane.UpdateManager")

namespace {
// A JSON number that is a whole number within the exactly representable range.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    // Only a JSON number counts: the string "512" is not converted.
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Above 2^53 neighbouring whole numbers share a double, so such a value could already differ
    // from the one sent. 512.0 passes and 512.5 does not.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

// Upper case is refused because UpdateStaging::verify compares this text with the output of toHex,
// which is lower case.
bool isLowerHexDigest(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

// Said once for each text the feed gives, however often it is checked.
void noteUnreadableMinimum(const QString& text)
{
    static std::mutex mutex;
    static QString lastLogged;
    std::lock_guard lock(mutex);
    // Only the last text is kept, so a minimum is logged again once a different one has come
    // between. The lock covers the comparison and the update together, or two threads could both
    // log the same text.
    if (text == lastLogged) return;
    lastLogged = text;
    qCWarning(lcRelease) << "The release's minimum system version cannot be read; no system is taken to meet it:"
                         << text.left(64);
}

QString missing(const QString& key) { return QStringLiteral("The key \"%1\" is missing.").arg(key); }
QString wrongType(const QString& key, const char* type)
{
    return QStringLiteral("The value of \"%1\" is not %2.").arg(key, QLatin1String(type));
}
}

std::optional<UpdateRelease> UpdateRelease::decode(const QByteArray& body, QString* error)
{
    // Returning nullopt lets each check below store its reason and leave decode in one statement;
    // a null error pointer just drops the reason.
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return std::nullopt;
    };
    // Checked before parsing, so an oversized body costs no parsing. A body of exactly 1048576
    // bytes still passes.
    if (body.size() > maximumBodySize) return fail(QStringLiteral("The response is larger than 1 MiB."));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("The data isn't valid JSON (%1).").arg(parseError.errorString()));
    if (!document.isObject()) return fail(QStringLiteral("The data is not a JSON object."));
    const QJsonObject object = document.object();

    UpdateRelease release;
    const auto id = object.value(QLatin1String("id"));
    // An absent key reads as undefined and a written null as null, so the two get different
    // messages.
    if (id.isUndefined()) return fail(missing(QStringLiteral("id")));
    const auto idValue = wholeNumber(id);
    if (!idValue) return fail(wrongType(QStringLiteral("id"), "an integer"));
    release.id = *idValue;

    // Pairs each key with the field it fills. All three must be present as strings, but name and
    // published_at may be empty; only the tag is checked further.
    for (const auto& [key, target] : {std::pair{QStringLiteral("tag_name"), &release.tag_name},
                                      std::pair{QStringLiteral("name"), &release.name},
                                      std::pair{QStringLiteral("published_at"), &release.published_at}}) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) return fail(missing(key));
        if (!value.isString()) return fail(wrongType(key, "a string"));
        *target = value.toString();
    }
    if (release.tag_name.isEmpty() || release.tag_name.size() > maximumTagLength)
        return fail(QStringLiteral("The value of \"tag_name\" is empty or longer than 64 characters."));

    const QJsonValue sections = object.value(QLatin1String("sections"));
    if (sections.isUndefined()) return fail(missing(QStringLiteral("sections")));
    if (!sections.isArray()) return fail(wrongType(QStringLiteral("sections"), "an array"));
    for (const QJsonValue& entry : sections.toArray()) {
        // One malformed entry fails the whole release rather than being skipped. An absent marker
        // or items value is undefined, and is reported as the wrong type.
        if (!entry.isObject()) return fail(wrongType(QStringLiteral("sections[]"), "an object"));
        const QJsonObject section = entry.toObject();
        const QJsonValue marker = section.value(QLatin1String("marker"));
        const QJsonValue items = section.value(QLatin1String("items"));
        if (!marker.isString()) return fail(wrongType(QStringLiteral("sections[].marker"), "a string"));
        if (!items.isArray()) return fail(wrongType(QStringLiteral("sections[].items"), "an array"));
        Section decoded{marker.toString(), {}};
        for (const QJsonValue& item : items.toArray()) {
            if (!item.isString()) return fail(wrongType(QStringLiteral("sections[].items[]"), "a string"));
            decoded.items.append(item.toString());
        }
        release.sections.append(decoded);
    }

    const QJsonValue assets = object.value(QLatin1String("assets"));
    if (assets.isUndefined()) return fail(missing(QStringLiteral("assets")));
    if (!assets.isArray()) return fail(wrongType(QStringLiteral("assets"), "an array"));
    for (const QJsonValue& entry : assets.toArray()) {
        if (!entry.isObject()) return fail(wrongType(QStringLiteral("assets[]"), "an object"));
        const QJsonObject asset = entry.toObject();
        const QJsonValue name = asset.value(QLatin1String("name"));
        const QJsonValue url = asset.value(QLatin1String("url"));
        if (!name.isString()) return fail(wrongType(QStringLiteral("assets[].name"), "a string"));
        if (!url.isString()) return fail(wrongType(QStringLiteral("assets[].url"), "a string"));
        Asset decoded;
        decoded.name = name.toString();
        // A name becomes part of a file name: no folder separator, no NUL.
        if (decoded.name.contains(QLatin1Char('/')) || decoded.name.contains(QChar(0)))
            return fail(QStringLiteral("The value of \"assets[].name\" is not a plain file name."));
        // Strict mode rejects a malformed link where the default mode would try to repair it.
        decoded.url = QUrl(url.toString(), QUrl::StrictMode);
        if (!decoded.url.isValid() || decoded.url.isRelative())
            return fail(QStringLiteral("The value of \"assets[].url\" is not a valid URL."));
        if (!isAllowedUrl(decoded.url))
            return fail(QStringLiteral("The value of \"assets[].url\" is not an allowed download link."));
        const QJsonValue sha256 = asset.value(QLatin1String("sha256"));
        // Null counts as absent, here and for the other optional keys. The field then stays empty,
        // which UpdateStaging::verify answers with unverifiable, while a value that is present but
        // malformed fails the decode.
        if (!sha256.isUndefined() && !sha256.isNull()) {
            if (!sha256.isString() || !isLowerHexDigest(sha256.toString()))
                return fail(wrongType(QStringLiteral("assets[].sha256"), "a lower-case hex SHA-256"));
            decoded.sha256 = sha256.toString();
        }
        const QJsonValue signature = asset.value(QLatin1String("signature"));
        if (!signature.isUndefined() && !signature.isNull()) {
            // Without the abort option the decoder would skip foreign characters and could still
            // arrive at 64 bytes. A value that is not a string gets an empty result and fails the
            // test below.
            const auto bytes = signature.isString()
                ? QByteArray::fromBase64Encoding(signature.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                : QByteArray::FromBase64Result{};
            if (!signature.isString() || !bytes || bytes.decoded.size() != 64)
                return fail(wrongType(QStringLiteral("assets[].signature"), "a base64 signature of 64 bytes"));
            decoded.signature = bytes.decoded;
        }
        release.assets.append(decoded);
    }

    const QJsonValue prerelease = object.value(QLatin1String("prerelease"));
    if (!prerelease.isUndefined() && !prerelease.isNull()) {
        if (!prerelease.isBool()) return fail(wrongType(QStringLiteral("prerelease"), "a boolean"));
        release.prerelease = prerelease.toBool();
    }
    const QJsonValue minimum = object.value(QLatin1String("minimum_system_version"));
    if (!minimum.isUndefined() && !minimum.isNull()) {
        if (!minimum.isString()) return fail(wrongType(QStringLiteral("minimum_system_version"), "a string"));
        release.minimum_system_version = minimum.toString();
    }
    const QJsonValue build = object.value(QLatin1String("build_number"));
    if (!build.isUndefined() && !build.isNull()) {
        // Read as a number but kept as text: 512 and 512.0 both become "512".
        const auto number = wholeNumber(build);
        if (!number) return fail(wrongType(QStringLiteral("build_number"), "an integer"));
        release.build_number = QString::number(*number);
    }
    return release;
}

QString UpdateRelease::displayVersion(bool withBuildNumber) const
{
    // Both values go in by one arg call, which replaces the markers in a single pass, so a "%2"
    // inside the tag stays as it is. An empty build number counts as none.
    if (withBuildNumber && build_number && !build_number->isEmpty())
        return QStringLiteral("%1 (%2)").arg(tag_name, *build_number);
    return tag_name;
}

std::optional<qint64> UpdateRelease::buildNumberValue() const
{
    return build_number ? parseInteger(*build_number) : std::nullopt;
}

std::optional<std::pair<QString, qint64>> UpdateRelease::parsedName() const
{
    // The version token only: a "v" inside a word (as in the product's own name) is no version.
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\s)v(\\d+(?:\\.\\d+)*) \\((\\d+)\\)"));
    // "Orvane v2.3.0 (512)" gives "2.3.0" and 512. Text after the closing parenthesis is ignored.
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 build = match.captured(2).toLongLong(&ok);
    // A build too large for qint64 becomes 0, and the version is still returned.
    return std::pair{match.captured(1), ok ? build : 0};
}

bool UpdateRelease::isSupportedBySystem(const QVersionNumber& running) const
{
    if (!minimum_system_version) return true;
    QList<qint64> numbers;
    // Empty pieces are dropped, so "13..4" reads as 13 and 4. Each piece must parse, even past the
    // third, although only three are compared.
    for (const QString& piece : minimum_system_version->split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const auto number = parseInteger(piece);
        // A requirement this build cannot read ("99a", "99-beta.0", a number too
        // large, digits of another script) is one no system meets, not one to skip.
        if (!number) {
            noteUnreadableMinimum(*minimum_system_version);
            return false;
        }
        numbers.append(*number);
    }
    // A text of dots alone has no pieces and so sets no requirement.
    if (numbers.isEmpty()) return true;
    // Absent parts count as 0 and tuples compare from the left: a minimum of "13.4" becomes (13,
    // 4, 0), which 13.3.9 does not meet and 13.4.0 does.
    const auto required = std::tuple{numbers.value(0), numbers.value(1, 0), numbers.value(2, 0)};
    const auto have = std::tuple{qint64(running.majorVersion()), qint64(running.minorVersion()),
                                 qint64(running.microVersion())};
    return have >= required;
}

std::optional<UpdateRelease::Asset> UpdateRelease::zipAsset() const
{
    for (const Asset& asset : assets)
        if (asset.name.toLower().endsWith(QLatin1String(".zip"))) return asset;
    if (assets.isEmpty()) return std::nullopt;
    return assets.first();
}

// Walks both texts together, taking a run of digits as one number wherever both have one. A result
// of 0 means equal rank, not identical text: "1.01" and "1.1" give 0.
int UpdateRelease::compareVersions(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            // By value at any length: skip leading zeros, then the longer run is larger.
            while (i < endA - 1 && a[i] == QLatin1Char('0')) ++i;
            while (j < endB - 1 && b[j] == QLatin1Char('0')) ++j;
            // With leading zeros gone, more digits mean a larger number: in "2.10" against "2.9"
            // the last runs are 2 and 1 long, so the result is 1. No run is converted, so none can
            // overflow.
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            // At equal length the first differing digit decides. Equal runs leave i and j just
            // past both, ready for the next character.
            for (; i < endA; ++i, ++j)
                if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
            continue;
        }
        if (a[i] != b[j]) return a[i].unicode() < b[j].unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // Everything compared so far was equal, so the text with something left sorts later: "1.2"
    // comes before "1.2.0".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::optional<qint64> UpdateRelease::parseInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern settles the form and the conversion the range: 9223372036854775808, one past the
    // largest qint64, gives none.
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool UpdateRelease::isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}
