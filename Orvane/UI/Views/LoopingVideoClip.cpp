#include "Orvane/UI/Views/LoopingVideoClip.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcLoopingVideo, "com.pruvelkaston.Orvane.LoopingVideo")

namespace {
// Where a box's contents lie in the file.
struct Span {
    qint64 begin = 0;
    qint64 end = 0;
    qint64 size() const { return end - begin; }
};

// Reads the file's bytes, every read checked against the span it belongs to.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    bool has(Span span, qint64 at, qint64 count) const { return at >= span.begin && count >= 0 && at + count <= span.end; }
    quint32 u32(qint64 at) const { return qFromBigEndian<quint32>(m_data.constData() + at); }
    quint64 u64(qint64 at) const { return qFromBigEndian<quint64>(m_data.constData() + at); }
    QByteArray tag(qint64 at) const { return m_data.mid(at, 4); }
    const uchar* bytes(qint64 at) const { return reinterpret_cast<const uchar*>(m_data.constData() + at); }
    Span whole() const { return {0, m_data.size()}; }

    // The first box of `type` directly inside `span`; none when absent or when a
    // box's size runs past its container.
    std::optional<Span> child(Span span, const char* type, QString* error) const
    {
        qint64 at = span.begin;
        while (at < span.end) {
            if (!has(span, at, 8)) return fail(error, QStringLiteral("a box header is cut short"));
            qint64 size = u32(at);
            qint64 header = 8;
            if (size == 1) {
                if (!has(span, at, 16)) return fail(error, QStringLiteral("a box header is cut short"));
                const quint64 large = u64(at + 8);
                if (large > quint64(span.end - at)) return fail(error, QStringLiteral("a box runs past its container"));
                size = qint64(large);
                header = 16;
            } else if (size == 0) {
                size = span.end - at;
            }
            if (size < header || size > span.end - at)
                return fail(error, QStringLiteral("a box runs past its container"));
            if (tag(at + 4) == type) return Span{at + header, at + size};
            at += size;
        }
        return std::nullopt;
    }

    // Every box of `type` directly inside `span`, in order.
    QList<Span> children(Span span, const char* type, QString* error) const
    {
        QList<Span> found;
        Span rest = span;
        while (rest.begin < rest.end) {
            const auto box = child(rest, type, error);
            if (!box) break;
            found.append(*box);
            rest.begin = box->end;
        }
        return found;
    }

private:
    static std::optional<Span> fail(QString* error, const QString& why)
    {
        if (error && error->isEmpty()) *error = why;
        return std::nullopt;
    }
    const QByteArray& m_data;
};

// One track's samples: where each lies in the file and how long it shows, in the
// track's time units.
struct Track {
    QByteArray codec;   // the sample entry's type: "vp08", "vp09", ...
    quint32 timescale = 0;
    QList<Span> samples;
    QList<quint32> durations;
};

constexpr qint64 kMaxSamples = 100000;

std::optional<Track> readTrack(const Reader& r, Span trak, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<Track> {
        if (error->isEmpty()) *error = why;
        return std::nullopt;
    };
    const auto mdia = r.child(trak, "mdia", error);
    if (!mdia) return std::nullopt;
    const auto hdlr = r.child(*mdia, "hdlr", error);
    if (!hdlr || !r.has(*hdlr, hdlr->begin + 8, 4) || r.tag(hdlr->begin + 8) != "vide") return std::nullopt;
    Track track;
    const auto mdhd = r.child(*mdia, "mdhd", error);
    if (!mdhd || !r.has(*mdhd, mdhd->begin, 4)) return fail(QStringLiteral("the video track has no time scale"));
    const qint64 scaleAt = mdhd->begin + (r.bytes(mdhd->begin)[0] == 1 ? 20 : 12);
    if (!r.has(*mdhd, scaleAt, 4)) return fail(QStringLiteral("the video track has no time scale"));
    track.timescale = r.u32(scaleAt);
    if (track.timescale == 0) return fail(QStringLiteral("the video track's time scale is zero"));

    std::optional<Span> stbl;
    if (const auto minf = r.child(*mdia, "minf", error)) stbl = r.child(*minf, "stbl", error);
    if (!stbl) return fail(QStringLiteral("the video track has no sample table"));
    const auto stsd = r.child(*stbl, "stsd", error);
    if (!stsd || !r.has(*stsd, stsd->begin + 8, 8) || r.u32(stsd->begin + 4) < 1)
        return fail(QStringLiteral("the video track describes no samples"));
    track.codec = r.tag(stsd->begin + 12);

    // Sizes: one for all, or one each.
    const auto stsz = r.child(*stbl, "stsz", error);
    if (!stsz || !r.has(*stsz, stsz->begin, 12)) return fail(QStringLiteral("the sample sizes are missing"));
    const quint32 commonSize = r.u32(stsz->begin + 4);
    const qint64 count = r.u32(stsz->begin + 8);
    if (count < 1 || count > kMaxSamples) return fail(QStringLiteral("the track holds %1 samples").arg(count));
    if (commonSize == 0 && !r.has(*stsz, stsz->begin + 12, count * 4))
        return fail(QStringLiteral("the sample sizes are cut short"));
    const auto sizeOf = [&](qint64 i) -> qint64 { return commonSize ? commonSize : r.u32(stsz->begin + 12 + i * 4); };

    // Chunk offsets, 32 or 64 bits.
    QList<qint64> chunks;
    const auto stco = r.child(*stbl, "stco", error);
    const auto co64 = stco ? std::nullopt : r.child(*stbl, "co64", error);
    const auto offsets = stco ? stco : co64;
    if (!offsets || !r.has(*offsets, offsets->begin, 8)) return fail(QStringLiteral("the chunk offsets are missing"));
    const qint64 chunkCount = r.u32(offsets->begin + 4);
    const int width = stco ? 4 : 8;
    if (chunkCount < 1 || chunkCount > kMaxSamples || !r.has(*offsets, offsets->begin + 8, chunkCount * width))
        return fail(QStringLiteral("the chunk offsets are cut short"));
    for (qint64 i = 0; i < chunkCount; ++i) {
        const qint64 at = offsets->begin + 8 + i * width;
        const quint64 offset = stco ? r.u32(at) : r.u64(at);
        if (offset > quint64(r.whole().end)) return fail(QStringLiteral("a chunk lies past the end of the file"));
        chunks.append(qint64(offset));
    }

    // Samples per chunk, in runs from a first chunk on.
    const auto stsc = r.child(*stbl, "stsc", error);
    if (!stsc || !r.has(*stsc, stsc->begin, 8)) return fail(QStringLiteral("the chunk layout is missing"));
    const qint64 runs = r.u32(stsc->begin + 4);
    if (runs < 1 || runs > kMaxSamples || !r.has(*stsc, stsc->begin + 8, runs * 12))
        return fail(QStringLiteral("the chunk layout is cut short"));
    qint64 sample = 0;
    for (qint64 run = 0; run < runs && sample < count; ++run) {
        const qint64 at = stsc->begin + 8 + run * 12;
        const qint64 first = r.u32(at);
        const qint64 perChunk = r.u32(at + 4);
        const qint64 next = run + 1 < runs ? qint64(r.u32(at + 12)) : chunkCount + 1;
        if (first < 1 || next <= first || perChunk < 1 || perChunk > kMaxSamples)
            return fail(QStringLiteral("the chunk layout is damaged"));
        for (qint64 chunk = first; chunk < next && chunk <= chunkCount && sample < count; ++chunk) {
            qint64 at = chunks[chunk - 1];
            for (qint64 i = 0; i < perChunk && sample < count; ++i, ++sample) {
                const qint64 size = sizeOf(sample);
                if (size > r.whole().end - at) return fail(QStringLiteral("a sample lies past the end of the file"));
                track.samples.append({at, at + size});
                at += size;
            }
        }
    }
    if (sample < count) return fail(QStringLiteral("the chunks hold fewer samples than the track counts"));

    // How long each shows.
    const auto stts = r.child(*stbl, "stts", error);
    if (!stts || !r.has(*stts, stts->begin, 8)) return fail(QStringLiteral("the sample times are missing"));
    const qint64 timeRuns = r.u32(stts->begin + 4);
    if (timeRuns > kMaxSamples || !r.has(*stts, stts->begin + 8, timeRuns * 8))
        return fail(QStringLiteral("the sample times are cut short"));
    for (qint64 run = 0; run < timeRuns && track.durations.size() < count; ++run) {
        const qint64 samples = r.u32(stts->begin + 8 + run * 8);
        const quint32 delta = r.u32(stts->begin + 12 + run * 8);
        for (qint64 i = 0; i < samples && track.durations.size() < count; ++i) track.durations.append(delta);
    }
    // A table that stops early: the rest show as long as the last.
    const quint32 last = track.durations.isEmpty() ? track.timescale / 30 : track.durations.last();
    while (track.durations.size() < count) track.durations.append(last);
    return track;
}

// Y'CbCr to RGB in 1/1024 steps: the luma scale and the chroma weights of one
// colour space and range.
struct Coefficients {
    int luma;   // per Y' step
    int lumaFloor;
    int rv, gu, gv, bu;
};

Coefficients coefficients(const vpx_image_t& image)
{
    const bool full = image.range == VPX_CR_FULL_RANGE;
    // BT.709 for HD colour spaces, BT.601 otherwise (also when the stream says nothing).
    const bool hd = image.cs == VPX_CS_BT_709 || image.cs == VPX_CS_BT_2020;
    if (full) return hd ? Coefficients{1024, 0, 1613, 192, 479, 1900} : Coefficients{1024, 0, 1436, 352, 731, 1815};
    return hd ? Coefficients{1192, 16, 1836, 218, 546, 2163} : Coefficients{1192, 16, 1634, 401, 833, 2066};
}

inline QRgb rgb(int y, int u, int v, const Coefficients& c)
{
    const int l = (y - c.lumaFloor) * c.luma;
    u -= 128;
    v -= 128;
    const auto channel = [](int value) { return std::clamp((value + 512) >> 10, 0, 255); };
    return qRgb(channel(l + c.rv * v), channel(l - c.gu * u - c.gv * v), channel(l + c.bu * u));
}

// A decoded picture in 8-bit planar Y'CbCr (any subsampling) as RGB.
QImage toImage(const vpx_image_t& image)
{
    if (image.fmt & VPX_IMG_FMT_HIGHBITDEPTH || !(image.fmt & VPX_IMG_FMT_PLANAR) || image.fmt == VPX_IMG_FMT_NV12)
        return {};
    const int width = int(image.d_w), height = int(image.d_h);
    const int uPlane = image.fmt & VPX_IMG_FMT_UV_FLIP ? VPX_PLANE_V : VPX_PLANE_U;
    const int vPlane = uPlane == VPX_PLANE_U ? VPX_PLANE_V : VPX_PLANE_U;
    const Coefficients c = coefficients(image);
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    for (int row = 0; row < height; ++row) {
        const uchar* y = image.planes[VPX_PLANE_Y] + row * image.stride[VPX_PLANE_Y];
        const int chromaRow = row >> image.y_chroma_shift;
        const uchar* u = image.planes[uPlane] + chromaRow * image.stride[uPlane];
        const uchar* v = image.planes[vPlane] + chromaRow * image.stride[vPlane];
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int x = 0; x < width; ++x) {
            const int cx = x >> image.x_chroma_shift;
            out[x] = rgb(y[x], u[cx], v[cx], c);
        }
    }
    return picture;
}

// The decoder library, loaded for one decode and let go after it. Clips are decoded
// only when a view first shows one; linked, its code (most of a megabyte once a clip
// was decoded) would stay mapped for the rest of the process.
class Decoder {
public:
    Decoder()
    {
        m_library = ::dlopen(ORVANE_VPX_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!m_library) {
            m_error = QString::fromLocal8Bit(::dlerror());
            return;
        }
        const auto bind = [this](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(m_library, symbol));
            return function != nullptr;
        };
        const bool bound = bind(m_vp8, "vpx_codec_vp8_dx") && bind(m_vp9, "vpx_codec_vp9_dx")
            && bind(m_init, "vpx_codec_dec_init_ver") && bind(m_decode, "vpx_codec_decode")
            && bind(m_frame, "vpx_codec_get_frame") && bind(m_message, "vpx_codec_error")
            && bind(m_destroy, "vpx_codec_destroy");
        if (!bound) {
            const char* why = ::dlerror();
            m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("a decoder function is missing");
        }
    }
    ~Decoder()
    {
        if (m_started) m_destroy(&m_codec);
        if (m_library) ::dlclose(m_library);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Why the library could not be used; empty when it can.
    QString error() const { return m_error; }

    bool start(const QByteArray& codec)
    {
        vpx_codec_iface_t* iface = codec == "vp09" ? m_vp9() : codec == "vp08" ? m_vp8() : nullptr;
        vpx_codec_dec_cfg_t config{};
        config.threads = 1;
        m_started = iface && m_init(&m_codec, iface, &config, 0, VPX_DECODER_ABI_VERSION) == VPX_CODEC_OK;
        return m_started;
    }
    bool decode(const uchar* bytes, qint64 size) { return m_decode(&m_codec, bytes, unsigned(size), nullptr, 0) == VPX_CODEC_OK; }
    QString message() { return QString::fromUtf8(m_message(&m_codec)); }
    // The last picture the sample gave; none when it gave none of a kind drawn.
    QImage picture()
    {
        QImage picture;
        vpx_codec_iter_t iter = nullptr;
        while (const vpx_image_t* image = m_frame(&m_codec, &iter)) picture = toImage(*image);
        return picture;
    }

private:
    void* m_library = nullptr;
    QString m_error;
    vpx_codec_ctx_t m_codec{};
    bool m_started = false;
    decltype(&vpx_codec_vp8_dx) m_vp8 = nullptr;
    decltype(&vpx_codec_vp9_dx) m_vp9 = nullptr;
    decltype(&vpx_codec_dec_init_ver) m_init = nullptr;
    decltype(&vpx_codec_decode) m_decode = nullptr;
    decltype(&vpx_codec_get_frame) m_frame = nullptr;
    decltype(&vpx_codec_error) m_message = nullptr;
    decltype(&vpx_codec_destroy) m_destroy = nullptr;
};
}

qint64 LoopingVideoClip::startOf(int frame) const
{
    qint64 start = 0;
    for (int i = 0; i < frame && i < durationsMs.size(); ++i) start += durationsMs[i];
    return start;
}

std::optional<LoopingVideoClip> LoopingVideoClip::decode(const QByteArray& file, QString* error, qint64 maxDecodedBytes)
{
    QString why;
    const auto fail = [&](const QString& reason) -> std::optional<LoopingVideoClip> {
        if (error) *error = why.isEmpty() ? reason : why;
        return std::nullopt;
    };
    const Reader r(file);
    const auto moov = r.child(r.whole(), "moov", &why);
    if (!moov) {
        why = QStringLiteral("not an MP4 file (%1)").arg(why.isEmpty() ? QStringLiteral("no movie box") : why);
        return fail(why);
    }
    std::optional<Track> track;
    for (const Span& trak : r.children(*moov, "trak", &why)) {
        track = readTrack(r, trak, &why);
        if (track || !why.isEmpty()) break;
    }
    if (!track) return fail(QStringLiteral("the file holds no video track"));

    if (track->codec != "vp09" && track->codec != "vp08")
        return fail(QStringLiteral("its video is %1, not VP8 or VP9").arg(QString::fromLatin1(track->codec.toHex())));
    Decoder decoder;
    if (!decoder.error().isEmpty())
        return fail(QStringLiteral("the video decoder library cannot be loaded: %1").arg(decoder.error()));
    if (!decoder.start(track->codec)) return fail(QStringLiteral("the video decoder could not start"));

    LoopingVideoClip clip;
    qint64 decodedBytes = 0;
    // Times are rounded from the track's start, so the frames' lengths add up to the clip's.
    quint64 elapsed = 0;
    qint64 shownMs = 0;
    for (qsizetype i = 0; i < track->samples.size(); ++i) {
        const Span sample = track->samples[i];
        if (!decoder.decode(r.bytes(sample.begin), sample.size()))
            return fail(QStringLiteral("frame %1 does not decode: %2").arg(i).arg(decoder.message()));
        const QImage picture = decoder.picture();
        elapsed += track->durations[i];
        const qint64 endMs = qint64(std::llround(double(elapsed) * 1000.0 / track->timescale));
        const int duration = int(std::clamp<qint64>(endMs - shownMs, 1, 60000));
        shownMs = endMs;
        if (picture.isNull()) {
            // A sample that shows nothing new (or a picture of a kind not drawn) holds
            // the last picture longer; none yet is a failure.
            if (clip.frames.isEmpty())
                return fail(QStringLiteral("frame %1 gives no 8-bit picture").arg(i));
            clip.durationsMs.last() += duration;
            continue;
        }
        decodedBytes += picture.sizeInBytes();
        if (decodedBytes > maxDecodedBytes)
            return fail(QStringLiteral("it takes more than %1 MB decoded").arg(maxDecodedBytes / (1024 * 1024)));
        clip.frames.append(picture);
        clip.durationsMs.append(duration);
    }
    return clip;
}

std::optional<LoopingVideoClip> LoopingVideoClip::load(const QUrl& source, QString* error)
{
    QString path;
    if (source.scheme() == QLatin1String("qrc")) path = QLatin1Char(':') + source.path();
    else if (source.isLocalFile()) path = source.toLocalFile();
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("only bundled and local files are played");
        return std::nullopt;
    }
    // A FIFO or device would block the read or never end: only plain files are clips.
    if (!QFileInfo(path).isFile()) {
        if (error) *error = QStringLiteral("no such file");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        if (error) *error = QStringLiteral("the file is larger than %1 MB").arg(kMaxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    return decode(bytes, error);
}
