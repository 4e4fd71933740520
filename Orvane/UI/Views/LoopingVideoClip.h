#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcLoopingVideo)

// A short clip decoded whole: its pictures and how long each shows. The bundled
// clips are a second or two of small VP8 or VP9 video in an MP4 file, a megabyte
// or so once decoded, so each is read and decoded in one go off the views'
// thread and then played from memory. No media pipeline runs for them: nothing
// stays loaded once they go, and a view never waits on one to stop.
struct LoopingVideoClip {
    QList<QImage> frames;
    QList<int> durationsMs;   // one per frame, each at least 1

    // Where a frame begins, in milliseconds from the clip's start; the clip's length
    // for the frame after the last.
    qint64 startOf(int frame) const;

    // The first video track of an MP4 file's bytes; none, with `error` saying why,
    // when the file is damaged, holds no VP8 or VP9 track, or would take more than
    // `maxDecodedBytes` decoded.
    static std::optional<LoopingVideoClip> decode(const QByteArray& file, QString* error,
                                                  qint64 maxDecodedBytes = kMaxDecodedBytes);
    // Reads a qrc: or file: address and decodes what it holds; any thread.
    static std::optional<LoopingVideoClip> load(const QUrl& source, QString* error);

    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxDecodedBytes = 64 * 1024 * 1024;
};
