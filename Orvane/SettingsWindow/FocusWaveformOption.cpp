#include "Orvane/SettingsWindow/FocusWaveformOption.h"

#include <QHashFunctions>

namespace {
const QString modePrefix = QStringLiteral("mode:");
}

QString FocusWaveformOption::title() const
{
    if (kind == Kind::any) return qtTrId("common.any");
    if (mode.rawName) return *mode.rawName;
    if (mode.nameKey) return qtTrId(mode.nameKey->toUtf8().constData());
    return {};
}

std::optional<QString> FocusWaveformOption::storedIdentifier() const
{
    if (kind == Kind::any) return std::nullopt;
    return mode.identifier;
}

FocusWaveformOption FocusWaveformOption::selection(const std::optional<QString>& stored,
                                                   const QList<FocusManager::FocusMode>& modes)
{
    if (!stored) return any();
    for (const auto& mode : modes)
        if (mode.identifier == *stored) return of(mode);
    return any();
}

QList<DropdownMenuItem> FocusWaveformOption::menu(const QList<FocusManager::FocusMode>& modes)
{
    QVariantList modeTokens;
    for (const auto& mode : modes) modeTokens.append(of(mode).token());
    return DropdownMenuItem::grouped({QVariantList{any().token()}, modeTokens});
}

QString FocusWaveformOption::token() const
{
    return kind == Kind::any ? QStringLiteral("any") : modePrefix + mode.identifier;
}

std::optional<QString> FocusWaveformOption::identifierOfToken(const QString& token)
{
    if (!token.startsWith(modePrefix)) return std::nullopt;
    return token.mid(modePrefix.size());
}

size_t qHash(const FocusWaveformOption& option, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, int(option.kind));
    if (option.kind == FocusWaveformOption::Kind::mode) seed = combine(seed, option.mode.identifier);
    return seed;
}
