#pragma once

#include <QString>

#include <cstdint>

struct archive_entry;

// Unpacks an update archive (zip) into a private folder, refusing anything
// that could write outside it or plant a privileged or special file.
namespace UpdateArchive {
inline constexpr int maxEntries = 100000;
inline constexpr std::int64_t maxBytes = std::int64_t(2) << 30;
// The widest permissions an unpacked file or folder gets.
inline constexpr unsigned installedPermissions = 0755;

// Why an entry may not be unpacked, or empty when it may. `name` is the
// entry's path inside the archive.
QString refusal(archive_entry* entry);

// The entry name as it may appear in a message: control characters dropped.
QString printable(const QString& name);

// Unpacks `archivePath` into the existing folder `folder`. Returns the reason
// of the first failure, or empty on success. Not reentrant: it works from
// inside `folder` (the secure extraction flags only accept relative names).
QString extract(const QString& archivePath, const QString& folder);
}
