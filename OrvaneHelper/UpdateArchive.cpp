#include "OrvaneHelper/UpdateArchive.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcUpdateArchive, "com.pruvelkaston.OrvaneHelper.UpdateArchive")

namespace UpdateArchive {
namespace {
QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry)) return QFile::decodeName(raw);
    return {};
}

// A relative name that never steps above its starting folder.
bool staysInside(const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith(u'/')) return false;
    int depth = 0;
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

bool hasDotDot(const QString& name)
{
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    return parts.contains(QStringLiteral(".."));
}

// The process's working folder is shared by all threads; only one extraction
// may move it at a time, and it is put back before the lock is released.
std::mutex& workingFolderLock()
{
    static std::mutex lock;
    return lock;
}

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

QString errorOf(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? printable(QString::fromUtf8(text)) : QStringLiteral("unknown archive error");
}
}

QString printable(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) continue;
        out.append(c);
    }
    return out;
}

QString refusal(archive_entry* entry)
{
    const QString name = entryName(entry);
    const QString shown = printable(name);
    if (name.isEmpty()) return QStringLiteral("an entry has no name");
    if (name.startsWith(u'/')) return QStringLiteral("%1: absolute path").arg(shown);
    if (hasDotDot(name)) return QStringLiteral("%1: path climbs out of the folder").arg(shown);

    const mode_t mode = archive_entry_mode(entry);
    if (mode & (S_ISUID | S_ISGID)) return QStringLiteral("%1: set-user or set-group bit").arg(shown);

    if (const char* link = archive_entry_hardlink(entry)) {
        const QString target = QFile::decodeName(link);
        if (target.startsWith(u'/') || hasDotDot(target) || !staysInside(target))
            return QStringLiteral("%1: hard link to a name outside the folder").arg(shown);
        return {};
    }

    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return {};
    case AE_IFLNK: {
        const char* raw = archive_entry_symlink(entry);
        const QString target = raw ? QFile::decodeName(raw) : QString();
        if (target.isEmpty() || target.startsWith(u'/'))
            return QStringLiteral("%1: link to a place outside the folder").arg(shown);
        // Only the top-level folder is moved into place, so a link must stay inside the one that holds
        // it. ".." is taken only at the start: it then climbs real folders (nothing is unpacked through
        // a link), whereas after another link it would climb from wherever that link points.
        QStringList from = name.split(u'/', Qt::SkipEmptyParts);
        from.removeAll(QStringLiteral("."));
        if (!from.isEmpty()) from.removeLast();   // the folders that hold the link
        int climbs = 0;
        bool descended = false;
        for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
            if (part == QLatin1String(".")) continue;
            if (part != QLatin1String("..")) {
                descended = true;
                continue;
            }
            if (descended) return QStringLiteral("%1: link climbs after descending").arg(shown);
            ++climbs;
        }
        const int allowed = from.isEmpty() ? 0 : int(from.size()) - 1;
        if (climbs > allowed) return QStringLiteral("%1: link to a place outside the folder").arg(shown);
        return {};
    }
    default:
        return QStringLiteral("%1: not a file, folder or link").arg(shown);
    }
}

QString extract(const QString& archivePath, const QString& folder)
{
    std::unique_ptr<archive, ReadCloser> reader(archive_read_new());
    std::unique_ptr<archive, WriteCloser> writer(archive_write_disk_new());
    if (!reader || !writer) return QStringLiteral("out of memory");
    // Only the central directory carries the entries' modes; an archive without one is damaged.
    archive_read_support_format_zip_seekable(reader.get());
    // Modes are applied as narrowed below; owners, ACLs and extended attributes are not kept.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS
                                                     | ARCHIVE_EXTRACT_PERM);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK)
        return errorOf(reader.get());

    std::lock_guard guard(workingFolderLock());
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous < 0) return QStringLiteral("cannot note the working folder");
    if (::chdir(QFile::encodeName(folder).constData()) != 0) {
        ::close(previous);
        return QStringLiteral("cannot enter the staging folder");
    }
    struct Restore {
        int fd;
        ~Restore()
        {
            if (::fchdir(fd) != 0) qCWarning(lcUpdateArchive) << "could not return to the working folder";
            ::close(fd);
        }
    } restore{previous};

    int entries = 0;
    std::int64_t bytes = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Reading is strict: a warning here is a damaged or unreadable entry.
        if (status != ARCHIVE_OK) return errorOf(reader.get());
        if (++entries > maxEntries)
            return QStringLiteral("the archive holds more than %1 entries").arg(maxEntries);
        const QString reason = refusal(entry);
        if (!reason.isEmpty()) return reason;
        const QString shown = printable(entryName(entry));
        if (archive_entry_size_is_set(entry)) {
            const std::int64_t declared = archive_entry_size(entry);
            if (declared < 0 || declared > maxBytes - bytes)
                return QStringLiteral("%1: the archive unpacks to more than 2 GiB").arg(shown);
        }
        // The installation is the user's alone to change: read and run bits as the
        // archive gives them, write for the owner at most, no special bits.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & installedPermissions);
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN)
            return QStringLiteral("%1: %2").arg(shown, errorOf(writer.get()));
        if (archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry)) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (read == ARCHIVE_EOF) break;
                // A bad checksum comes as a warning; nothing damaged is installed.
                if (read != ARCHIVE_OK) return QStringLiteral("%1: %2").arg(shown, errorOf(reader.get()));
                // Declared sizes may lie; what is written is what counts.
                bytes += std::int64_t(size);
                if (bytes > maxBytes) return QStringLiteral("%1: the archive unpacks to more than 2 GiB").arg(shown);
                if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN)
                    return QStringLiteral("%1: %2").arg(shown, errorOf(writer.get()));
            }
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN)
            return QStringLiteral("%1: %2").arg(shown, errorOf(writer.get()));
    }
    // Folder modes are applied last, on close.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) return errorOf(writer.get());
    return {};
}
}
