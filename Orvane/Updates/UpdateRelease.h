#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVersionNumber>

#include <optional>
#include <utility>

// One release as the update service describes it. Every field has a default so
// that a short brace list names the tag and the build alone.
struct UpdateRelease {
    struct Section {
        QString marker{};
        QStringList items{};
        bool operator==(const Section&) const = default;
    };
    struct Asset {
        QString name{};
        QUrl url{};
        // Lower-case hex SHA-256 of the file, and the 64-byte Ed25519 signature of
        // that digest; a release without them is offered but cannot be installed.
        QString sha256{};
        QByteArray signature{};
        bool operator==(const Asset&) const = default;
    };

    QString tag_name{};
    std::optional<QString> build_number{};   // the build's decimal text
    qint64 id = 0;
    QString name{};
    QList<Section> sections{};
    QList<Asset> assets{};
    bool prerelease = false;
    QString published_at{};
    std::optional<QString> minimum_system_version{};

    bool operator==(const UpdateRelease&) const = default;

    static constexpr qsizetype maximumBodySize = 1024 * 1024;
    static constexpr qsizetype maximumTagLength = 64;

    // Reads the service's JSON record; on failure none, with the reason in `error`.
    static std::optional<UpdateRelease> decode(const QByteArray& body, QString* error);

    // The tag, with the build number in parentheses when asked for and present.
    QString displayVersion(bool withBuildNumber) const;
    // The build number as an integer, when it reads as one.
    std::optional<qint64> buildNumberValue() const;
    // (version, build) from a name such as "Orvane v2.3.0 (512)".
    std::optional<std::pair<QString, qint64>> parsedName() const;
    // Whether a system of the given version meets the release's minimum. A minimum
    // with a piece that is not a decimal integer is met by no system.
    bool isSupportedBySystem(const QVersionNumber& running) const;
    // The archive: the first asset whose name ends in ".zip" (any case), else the first asset.
    std::optional<Asset> zipAsset() const;

    // Orders two version texts: runs of digits by value, other characters by code unit.
    static int compareVersions(const QString& a, const QString& b);
    // A decimal integer with an optional sign and nothing else.
    static std::optional<qint64> parseInteger(const QString& text);
    // Where links may point: https, or http to a loopback address; never with user info.
    static bool isAllowedUrl(const QUrl& url);
};
