#pragma once
// Picture files and the few pixel operations the catalogue needs: decoding and
// encoding JPEG, PNG and BMP (Qt's codecs), a Lanczos-3 resampler for shrinking
// pictures into thumbnails and textures, the plain nearest-pixel stretch, and
// rotation by quarter turns.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessavo::image {

enum class Format { Unknown, Jpeg, Png, Bmp };

enum class ImageError {
    None,
    Empty,          // no bytes at all
    NotThatFormat,  // the bytes do not start like the expected format
    Unreadable,     // the codec refused the data (damaged, truncated, unsupported)
    TooLarge,       // the declared size is above the decoding limit
    FileError,      // the file could not be read or written
};

// A short English text for an error, for trace lines and messages.
const char* errorText(ImageError e);

// What the first bytes say the data is (JPEG SOI, PNG signature, "BM").
Format sniffFormat(std::string_view bytes);

// Pictures larger than this many pixels are refused before decoding, so a
// damaged or hostile header cannot make us allocate gigabytes.
inline constexpr std::int64_t kMaxDecodedPixels = 64LL * 1024 * 1024;

struct DecodeResult {
    QImage image;  // null unless error == None
    ImageError error = ImageError::None;
    bool ok() const { return error == ImageError::None; }
};

// Decodes bytes of the given format (Unknown: whatever the bytes look like).
// With an expected format the bytes must start like it. The image comes back
// as Format_RGB32 (opaque) or Format_ARGB32 (with alpha).
DecodeResult decode(std::string_view bytes, Format expected = Format::Unknown,
                    std::int64_t maxPixels = kMaxDecodedPixels);
DecodeResult loadFile(const std::filesystem::path& path, Format expected = Format::Unknown);
// As decode, at most box's size: a larger picture is decoded straight to the
// largest size within box that keeps its aspect ratio (never enlarged), so
// only the small picture is ever held. The pixel limit applies to the size
// the file declares. An empty box decodes nothing.
DecodeResult decodeToFit(std::string_view bytes, QSize box, Format expected = Format::Unknown,
                         std::int64_t maxPixels = kMaxDecodedPixels);
// The same for a picture file: what a list or gallery shows at box's size.
DecodeResult loadFileToFit(const std::filesystem::path& path, QSize box, Format expected = Format::Unknown);

// Encodes an image; an empty string for a null image or a codec failure.
// quality is used by JPEG only (0..100).
std::string encode(const QImage& image, Format format, int quality = 100);
// Writes through a temporary file beside the target, so a failure keeps the old file.
bool saveFile(const QImage& image, const std::filesystem::path& path, Format format,
              int quality = 100);

// The picture format a file extension stands for (".jpg", ".JPEG", ".png", ".bmp").
Format formatFromExtension(const std::filesystem::path& path);

// Lanczos-3 resampling to width x height (meant for shrinking; enlarging works
// too). Separable, weights normalised per output pixel, samples outside the
// picture left out. Alpha is filtered premultiplied. A null source or a target
// size below 1 gives a null image. The result has the source's format family:
// Format_RGB32 for opaque sources, Format_ARGB32 otherwise.
// Shrinking by 4 or more along a side first averages blocks of whole pixels
// (up to 16 along each side, leaving a factor of 2 to 3 for the filter, more
// only above 32); against the full filter this softens the output's finest
// detail slightly and lets a little of the detail just above it through,
// still far less than QImage's smooth scaling does, at a fraction of the
// cost. Otherwise it is resampleLanczos3Exact.
QImage resampleLanczos3(const QImage& source, int width, int height);

// The full filter at any factor (slower for large shrinks): every output
// pixel weighs 6 x factor source pixels along each side.
QImage resampleLanczos3Exact(const QImage& source, int width, int height);

// The Lanczos-3 kernel itself, sinc(x) * sinc(x / 3) for |x| < 3, else 0.
double lanczos3(double x);

// Nearest-pixel stretch (each target pixel takes the source pixel under its
// centre); what very thin pictures get instead of filtering.
QImage stretchPlain(const QImage& source, int width, int height);

// Rotates by quarter turns, counter-clockwise as seen on screen; any integer,
// taken modulo 4. Exact: no pixel is filtered.
QImage rotateQuarterTurns(const QImage& source, int quarterTurns);

}  // namespace tessavo::image
