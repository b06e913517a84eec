/*
 * Turns bytes or files in JPEG, PNG or BMP into 32-bit images and back through Qt's readers and
 * writers, and stretches or turns images pixel by pixel. The file loaders read everything into
 * memory and hand it to the byte decoders, which meet in decodeInto; there the cheap checks of
 * signature and declared size come before any pixels are decoded. Saving runs the other way,
 * encoding fully in memory before the disk is touched. The functions share no state of their own,
 * and failures come back as an ImageError, an empty string, false or a null image.
 */
#include "platform/image/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/codepage/NoCase.h"

namespace tessavo::image {

namespace {

// The null returned for Unknown is what encode tests to refuse a format.
const char* qtFormatName(Format f) {
    switch (f) {
    case Format::Jpeg: return "jpeg";
    case Format::Png: return "png";
    case Format::Bmp: return "bmp";
    case Format::Unknown: break;
    }
    return nullptr;
}

QString toQString(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A JPEG whose end-of-image marker never comes is truncated: libjpeg would
// fill the missing rows with grey and call it a picture.
bool jpegHasEnd(std::string_view bytes) {
    // The search starts at 2 to step over the start marker, and it accepts the end marker
    // anywhere, so extra bytes after the picture do no harm.
    return bytes.size() >= 4 && bytes.find("\xFF\xD9", 2) != std::string_view::npos;
}

}  // namespace

const char* errorText(ImageError e) {
    switch (e) {
    case ImageError::None: return "no error";
    case ImageError::Empty: return "the picture is empty";
    case ImageError::NotThatFormat: return "the picture is not in the expected format";
    case ImageError::Unreadable: return "the picture is damaged or cannot be decoded";
    case ImageError::TooLarge: return "the picture is too large";
    case ImageError::FileError: return "the picture file cannot be read or written";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is left out.
    return "unknown picture error";
}

Format sniffFormat(std::string_view b) {
    // char may be signed, and then 0xFF would compare as -1; hence the casts.
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF)
        return Format::Jpeg;
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
    return Format::Unknown;
}

// Goes by the name alone and never opens the file; sniffFormat judges the content.
Format formatFromExtension(const std::filesystem::path& path) {
    const std::string ext = tessavo::platform::LowerAscii(path.extension().string());
    if (ext == ".jpg" || ext == ".jpeg") return Format::Jpeg;
    if (ext == ".png") return Format::Png;
    if (ext == ".bmp") return Format::Bmp;
    return Format::Unknown;
}

namespace {

// box: when valid, the picture is decoded straight to a size within it.
DecodeResult decodeInto(std::string_view bytes, Format expected, std::int64_t maxPixels, QSize box) {
    DecodeResult r;
    if (bytes.empty()) {
        r.error = ImageError::Empty;
        return r;
    }
    const Format actual = sniffFormat(bytes);
    // Unknown as the expected format accepts any recognised signature, but unrecognised data is
    // refused either way.
    if (actual == Format::Unknown || (expected != Format::Unknown && actual != expected)) {
        r.error = ImageError::NotThatFormat;
        return r;
    }
    if (actual == Format::Jpeg && !jpegHasEnd(bytes)) {
        r.error = ImageError::Unreadable;
        return r;
    }
    // Wraps the caller's bytes without copying, so they must stay alive until the reader is
    // finished, which is before this function returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(actual));
    // Any orientation stored in the file is ignored, so the declared size and box refer to the
    // picture as stored.
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) {
        r.error = ImageError::Unreadable;
        return r;
    }
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    if (static_cast<std::int64_t>(declared.width()) * declared.height() > maxPixels) {
        r.error = ImageError::TooLarge;
        return r;
    }
    // 4000 x 3000 in a 200 x 200 box becomes 200 x 150. A thin 10000 x 10 picture in 100 x 100
    // would get height 0, which expandedTo raises to 1.
    if (box.isValid() && (declared.width() > box.width() || declared.height() > box.height())) {
        // The codec scales as it decodes (a JPEG by whole eighths first), so
        // the full-size picture is never held.
        reader.setScaledSize(declared.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    // Room for the decoded picture and the codec's own rows, in megabytes.
    const std::int64_t mb = maxPixels * 8 / (1024 * 1024) + 1;
    // The default maxPixels gives 513 MB. The + 1 keeps small limits from becoming 0, which Qt
    // takes as no limit, and the cap keeps the value within int. The setting is static in Qt, so
    // it holds for other readers in the process too.
    reader.setAllocationLimit(static_cast<int>(std::min<std::int64_t>(mb, 1 << 20)));
    QImage img;
    if (!reader.read(&img) || img.isNull() || img.width() <= 0 || img.height() <= 0) {
        r.error = ImageError::Unreadable;
        return r;
    }
    // Callers get one of two layouts, both with one QRgb per pixel, whatever the codec produced.
    img = img.hasAlphaChannel() ? img.convertToFormat(QImage::Format_ARGB32)
                                : img.convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) {
        r.error = ImageError::Unreadable;
        return r;
    }
    r.image = std::move(img);
    return r;
}

}  // namespace

DecodeResult decode(std::string_view bytes, Format expected, std::int64_t maxPixels) {
    return decodeInto(bytes, expected, maxPixels, QSize());
}

DecodeResult decodeToFit(std::string_view bytes, QSize box, Format expected, std::int64_t maxPixels) {
    // Must be caught here: decodeInto takes an invalid box to mean no box and would decode at full
    // size.
    if (!box.isValid() || box.isEmpty()) {
        DecodeResult r;
        r.error = ImageError::Unreadable;
        return r;
    }
    return decodeInto(bytes, expected, maxPixels, box);
}

namespace {

// An empty file still counts as read; the decoder then reports Empty rather than FileError.
bool readFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

DecodeResult loadFile(const std::filesystem::path& path, Format expected) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        DecodeResult r;
        r.error = ImageError::FileError;
        return r;
    }
    return decode(bytes, expected);
}

DecodeResult loadFileToFit(const std::filesystem::path& path, QSize box, Format expected) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        DecodeResult r;
        r.error = ImageError::FileError;
        return r;
    }
    return decodeToFit(bytes, box, expected);
}

std::string encode(const QImage& image, Format format, int quality) {
    const char* name = qtFormatName(format);
    if (image.isNull() || !name) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, name);
    // Set for JPEG only, as Qt's PNG writer would read a quality as a compression choice.
    if (format == Format::Jpeg) writer.setQuality(std::clamp(quality, 0, 100));
    // JPEG and BMP have no alpha here: flatten onto white rather than black.
    QImage src = image;
    if (format != Format::Png && image.hasAlphaChannel()) {
        // Non-premultiplied colours are needed, because mix applies the alpha itself.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QImage flat(image.size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(s[x]);
                // Blends one channel over white, with + 127 rounding to nearest: alpha 255 returns
                // c, alpha 0 returns 255, and black at alpha 128 gives 32512 / 255 = 127.
                auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                d[x] = qRgb(mix(qRed(s[x])), mix(qGreen(s[x])), mix(qBlue(s[x])));
            }
        }
        src = flat;
    }
    if (!writer.write(src)) return {};
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

// Encoding comes first, so a null image or an unsupported format fails before any file is opened.
bool saveFile(const QImage& image, const std::filesystem::path& path, Format format, int quality) {
    const std::string bytes = encode(image, format, quality);
    if (bytes.empty()) return false;
    QSaveFile file(toQString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    // Only here does the new content replace the target, so a failed commit must count as a failed
    // save.
    return file.commit();
}

QImage stretchPlain(const QImage& source, int width, int height) {
    if (source.isNull() || width < 1 || height < 1) return {};
    const QImage src = source.hasAlphaChannel() ? source.convertToFormat(QImage::Format_ARGB32)
                                                : source.convertToFormat(QImage::Format_RGB32);
    QImage dst(width, height, src.format());
    if (dst.isNull()) return {};
    const int sw = src.width(), sh = src.height();
    // Source columns are the same for every row, so they are worked out once. Doubling keeps the
    // half-pixel centres in integers: 10 pixels stretched to 4 take columns 1, 3, 6 and 8.
    std::vector<int> xs(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        xs[static_cast<std::size_t>(x)] =
            std::min(sw - 1, static_cast<int>((2LL * x + 1) * sw / (2LL * width)));
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(sh - 1, static_cast<int>((2LL * y + 1) * sh / (2LL * height)));
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        QRgb* d = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < width; ++x) d[x] = s[xs[static_cast<std::size_t>(x)]];
    }
    return dst;
}

QImage rotateQuarterTurns(const QImage& source, int quarterTurns) {
    if (source.isNull()) return {};
    // C++ remainders keep the sign, so -1 first gives -1, then 3: one turn to the right.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const QImage src = source.hasAlphaChannel() ? source.convertToFormat(QImage::Format_ARGB32)
                                                : source.convertToFormat(QImage::Format_RGB32);
    // The conversion may share pixels with the source when the format already matches; copy makes
    // the result independent.
    if (turns == 0) return src.copy();
    const int w = src.width(), h = src.height();
    const bool swap = turns % 2 == 1;
    QImage dst(swap ? h : w, swap ? w : h, src.format());
    if (dst.isNull()) return {};
    // Walks the source and computes each pixel's target. In a 3 x 2 picture turned once, the top
    // right pixel (2, 0) lands at (0, 0) of the 2 x 3 result.
    for (int y = 0; y < h; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            int dx, dy;
            switch (turns) {
            case 1: dx = y; dy = w - 1 - x; break;          // a quarter turn to the left
            case 2: dx = w - 1 - x; dy = h - 1 - y; break;  // half turn
            default: dx = h - 1 - y; dy = x; break;         // a quarter turn to the right
            }
            reinterpret_cast<QRgb*>(dst.scanLine(dy))[dx] = s[x];
        }
    }
    return dst;
}

}  // namespace tessavo::image
