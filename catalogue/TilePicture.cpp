/*
 * Brings tile pictures from the picture server into a cache of scrambled JPEG files and turns them
 * into the texture and thumbnail of a tile. A download goes to a temporary file, is checked and
 * scrambled on its way into the cache, and is read back from there, descrambled and decoded.
 * Scrambling is an XOR over the whole file with a marker written over four header bytes
 * afterwards; that marker alone tells the two forms apart. On the GUI thread of a program with
 * windows a missing picture is only asked for, and a later call finds it.
 */
#include "catalogue/TilePicture.h"

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TileTree.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/files/ReplaceFile.h"
#include "platform/thread/GuiThread.h"
#include "platform/trace/Trace.h"

#include <QPainter>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace {

// The texture scrambling key. Pictures on the picture server and in every
// user's cache are scrambled with it: changing it orphans them all.
constexpr std::array<std::uint8_t, 8> kTextureScrambleKey = {0x5A, 0x3C, 0x96, 0x0F,
                                                              0xE1, 0x7B, 0x28, 0xC4};

void trace(const std::string& text) { tessavo::platform::Trace("tile picture", text); }

}  // namespace

// Copies as much of the key as fits: a capacity of 3 gets the first three bytes, and one of 0 or
// below gets none.
void FillTextureScrambleKey(std::uint8_t* buffer, std::int32_t capacity) {
    if (!buffer) return;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kTextureScrambleKey.size()); ++i)
        if (capacity >= i + 1) buffer[i] = kTextureScrambleKey[static_cast<std::size_t>(i)];
}

namespace tessavo::tilepicture {

// Letter case in the marker is ignored. Data too short to hold it counts as not scrambled.
bool HasScrambleMarker(std::string_view data) {
    if (data.size() < kMarkerOffset + 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[kMarkerOffset + i]);
        if (tessavo::platform::FoldAscii(c) != tessavo::platform::FoldAscii(static_cast<unsigned char>(kScrambleMarker[i])))
            return false;
    }
    return true;
}

// XOR undoes itself, so the same call scrambles and descrambles. Key bytes 0x01 and 0x02, for
// example, act as the single byte 0x03.
void PassThroughKey(std::string& data, const std::uint8_t* key, std::int32_t keyLength) {
    if (!key || keyLength <= 0) return;
    // XOR-ing with each key byte in turn is XOR-ing with all of them at once.
    std::uint8_t k = 0;
    for (std::int32_t i = 0; i < keyLength; ++i) k ^= key[i];
    for (char& c : data) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ k);
}

// Overwrites four bytes in place, so the length of the data stays the same.
void WriteJfifMarker(std::string& data) {
    if (data.size() >= kMarkerOffset + 4) data.replace(kMarkerOffset, 4, kJfifMarker);
}

void WriteScrambleMarker(std::string& data) {
    if (data.size() >= kMarkerOffset + 4) data.replace(kMarkerOffset, 4, kScrambleMarker);
}

std::string ScrambleJpeg(std::string jpeg) {
    // Data that carries the marker is returned as it is; a second pass of the key would undo the
    // first.
    if (HasScrambleMarker(jpeg) || jpeg.size() < kMarkerOffset + 4) return jpeg;
    std::uint8_t key[8];
    FillTextureScrambleKey(key, 8);
    PassThroughKey(jpeg, key, 8);
    // Written after the key has passed, so that the marker stands in the file unscrambled and
    // HasScrambleMarker can find it.
    WriteScrambleMarker(jpeg);
    return jpeg;
}

std::string DescrambleJpeg(std::string data) {
    if (!HasScrambleMarker(data)) return data;
    std::uint8_t key[8];
    FillTextureScrambleKey(key, 8);
    PassThroughKey(data, key, 8);
    // The marker had replaced the original four bytes, so passing the key leaves nonsense there;
    // the JFIF marker is written over it.
    WriteJfifMarker(data);
    return data;
}

std::uint32_t ScrambledJpegSignature() {
    std::string head("\xFF\xD8\xFF\xE0", 4);
    std::uint8_t key[8];
    FillTextureScrambleKey(key, 8);
    PassThroughKey(head, key, 8);
    std::uint32_t v = 0;
    // Puts the first byte lowest, whatever the machine's byte order: unscrambled, FF D8 FF E0
    // would give 0xE0FFD8FF.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(head[static_cast<std::size_t>(i)]);
    return v;
}

const char* PictureErrorText(PictureError e) {
    switch (e) {
    case PictureError::None: return "no error";
    case PictureError::Missing: return "the tile picture is missing and could not be fetched";
    case PictureError::Unreadable: return "the tile picture file cannot be read";
    case PictureError::NotJpeg: return "the tile picture is not a JPEG picture";
    case PictureError::Damaged: return "the tile picture is damaged";
    }
    return "unknown tile picture error";
}

// Takes either form, as descrambling comes before the format check. A picture that decodes to no
// width or height counts as damaged.
PictureResult DecodePicture(std::string data, std::int64_t maxPixels) {
    PictureResult r;
    if (HasScrambleMarker(data)) data = DescrambleJpeg(std::move(data));
    if (tessavo::image::sniffFormat(data) != tessavo::image::Format::Jpeg) {
        r.error = PictureError::NotJpeg;
        return r;
    }
    auto d = tessavo::image::decode(data, tessavo::image::Format::Jpeg, maxPixels);
    if (!d.ok() || d.image.width() <= 0 || d.image.height() <= 0) {
        r.error = PictureError::Damaged;
        return r;
    }
    r.image = std::move(d.image);
    return r;
}

PictureResult LoadPicture(const std::filesystem::path& path) {
    std::uint8_t key[8];
    FillTextureScrambleKey(key, 8);
    TJPEGImageCustomSaver saver(key, 8);
    PictureResult r;
    if (!saver.LoadFromFile(path)) {
        r.error = PictureError::Unreadable;
        return r;
    }
    // An empty file loads without an error but leaves nothing loaded, so it is reported as
    // missing; one that cannot be opened is unreadable.
    if (!saver.IsLoaded()) {
        r.error = PictureError::Missing;
        return r;
    }
    if (tessavo::image::sniffFormat(saver.GetImage().Data()) != tessavo::image::Format::Jpeg) {
        r.error = PictureError::NotJpeg;
        return r;
    }
    auto d = saver.GetImage().Decode();
    if (!d.ok()) {
        r.error = PictureError::Damaged;
        return r;
    }
    r.image = std::move(d.image);
    return r;
}

namespace {
std::atomic<std::uint64_t> pictureFileChecks{0};
}  // namespace

bool PictureFileExistsNotEmpty(const std::filesystem::path& path) {
    // Relaxed order is enough, because the counter orders no other data between threads.
    pictureFileChecks.fetch_add(1, std::memory_order_relaxed);
    return tessavo::platform::FileExistsNotEmpty(path);
}

std::uint64_t PictureFileChecks() { return pictureFileChecks.load(std::memory_order_relaxed); }

// Works through the file in 64 KiB pieces, so a large picture is never held whole. It returns
// false for a source that is no JPEG, is too big or cannot be read, and then does not rename
// anything over the target.
bool StoreScrambledPicture(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::uint8_t key[8];
    FillTextureScrambleKey(key, 8);
    std::uint8_t k = 0;
    for (std::uint8_t b : key) k ^= b;  // passing through every key byte is one XOR
    std::string chunk(1 << 16, '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    chunk.resize(static_cast<std::size_t>(in.gcount()));
    // The marker is looked for, and later written, in the first piece only, so that piece must
    // reach past it.
    if (chunk.size() < kMarkerOffset + 4) return false;
    const bool scrambled = HasScrambleMarker(chunk);
    // Gives a byte as it is in the plain JPEG, so that one test of the opening bytes serves both
    // forms before an output file is made.
    const auto plain = [&](std::size_t i) {
        return static_cast<std::uint8_t>(static_cast<std::uint8_t>(chunk[i]) ^ (scrambled ? k : 0));
    };
    if (plain(0) != 0xFF || plain(1) != 0xD8 || plain(2) != 0xFF) return false;  // no JPEG
    tessavo::platform::TempFileBeside out(to, "download");
    if (!out.ok()) return false;
    (void)out.SetMode(0644);
    std::uintmax_t total = 0;
    bool first = true;
    while (!chunk.empty()) {
        total += chunk.size();
        // Counted before the piece is written, and measured on the bytes that came, not on a size
        // announced beforehand.
        if (total > kMaxPictureFileBytes) return false;
        if (!scrambled) {
            // The XOR byte does not depend on the position, so each piece can be changed by
            // itself.
            for (char& c : chunk) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ k);
            if (first) WriteScrambleMarker(chunk);
        }
        if (!out.Write(chunk.data(), chunk.size())) return false;
        first = false;
        // The last read may have shrunk the buffer, so it is grown again first. At the end of the
        // file the read brings 0 bytes, and the empty piece ends the loop.
        chunk.resize(1 << 16);
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A normal end of file sets the fail bit as well, so only bad() tells a read error from the
    // end.
    if (in.bad()) return false;
    // The rename comes last and only after a good close, so the cache name never gets a
    // half-written picture from here.
    return out.Close() && out.RenameOver(to);
}

}  // namespace tessavo::tilepicture

// ---- TJPEGImage / TJPEGImageCustomSaver ----------------------------------

bool TJPEGImage::Assign(const QImage& image) {
    std::string bytes = tessavo::image::encode(image, tessavo::image::Format::Jpeg, CompressionQuality);
    // A failed encoding leaves the earlier data in place.
    if (bytes.empty()) return false;
    data_ = std::move(bytes);
    return true;
}

tessavo::image::DecodeResult TJPEGImage::Decode(std::int64_t maxPixels) const {
    return tessavo::image::decode(data_, tessavo::image::Format::Jpeg, maxPixels);
}

// Copies the key, so the caller's buffer need not outlive the constructor. A null key or a length
// of 0 or below stores none.
TJPEGImageCustomSaver::TJPEGImageCustomSaver(const std::uint8_t* key, std::int32_t keyLength) {
    if (key && keyLength > 0) {
        key_.assign(key, key + keyLength);
        keyLength_ = keyLength;
    }
    image_.CompressionQuality = 100;
}

bool TJPEGImageCustomSaver::LoadFromFile(const std::filesystem::path& name) {
    namespace tp = tessavo::tilepicture;
    // Everything is reset first, so that a failed load does not leave the previous picture behind.
    loaded_ = false;
    wasScrambled_ = false;
    image_.Clear();
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    // Read in one piece of the file's size: no copies, and no file larger than
    // a picture may be.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(name, ec);
    if (ec || size > tp::kMaxPictureFileBytes) return false;
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // Fewer bytes than the size just asked for, as when the file shrinks meanwhile, fail the load.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return false;
    if (tp::HasScrambleMarker(data)) {
        wasScrambled_ = true;
        tp::PassThroughKey(data, key_.data(), keyLength_);
        tp::WriteJfifMarker(data);
    }
    // Has to be worked out before the data is moved away in the next step.
    loaded_ = !data.empty();
    image_.SetData(std::move(data));
    return true;
}

bool TJPEGImageCustomSaver::SaveToFile(const std::filesystem::path& name) {
    namespace tp = tessavo::tilepicture;
    if (!loaded_) return false;
    // A copy is scrambled, so the picture in memory stays plain and can still be decoded after
    // saving.
    std::string data = image_.Data();
    // Too short to hold the marker: not a picture, and not worth a file.
    if (data.size() < tp::kMarkerOffset + 4) return false;
    if (!tp::HasScrambleMarker(data)) {
        tp::PassThroughKey(data, key_.data(), keyLength_);
        tp::WriteScrambleMarker(data);
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so a write that
    // fails leaves an existing file as it was.
    QSaveFile file(QString::fromStdString(name.string()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ---- tile pictures ------------------------------------------------------------

namespace {

// Shrinks (or stretches) src to w x h: pictures too thin to filter get the
// plain stretch, the rest the Lanczos-3 resampler.
QImage fitPicture(const QImage& src, int w, int h, bool plain) {
    return plain ? tessavo::image::stretchPlain(src, w, h) : tessavo::image::resampleLanczos3(src, w, h);
}

}  // namespace

namespace tessavo::tilepicture {

// Returns the decoded picture, or null when it is not there yet, could not be fetched or does not
// decode. The flag is both read and written: off the GUI thread, a flag already set stops another
// download, but a file that is in the cache is still loaded.
std::unique_ptr<QImage> LoadTilePicture(const std::filesystem::path& picturePath, const std::string& remoteHost,
                                        const std::string& remoteFolder, bool& failed) {
    std::uint8_t key[8];
    FillTextureScrambleKey(key, 8);

    if (!PictureFileExistsNotEmpty(picturePath) && !remoteHost.empty() &&
        tessavo::platform::OnGuiThread(tessavo::platform::GuiApp::WithWindows)) {
        // The windows do not wait for it: it comes on the download module's
        // worker, and a later call (after the fetched-later listeners were
        // told) finds it in the cache. One that failed before is asked for
        // again when the room next needs its files; the fetch-later table
        // says when.
        const std::filesystem::path path = picturePath;
        const std::string host = remoteHost, folder = remoteFolder;
        // The job runs after this call has returned, so it holds copies of its arguments and a
        // flag of its own instead of the caller's. Away from the GUI thread the same function
        // passes this branch and goes on to the download below. The caller's flag is set when the
        // request is not accepted.
        failed = !CatalogueFetchLater(path.string(), [path, host, folder] {
            bool failedThere = false;
            return LoadTilePicture(path, host, folder, failedThere) != nullptr;
        });
        return nullptr;
    }
    if (!PictureFileExistsNotEmpty(picturePath) && !failed && !remoteHost.empty()) {
        std::error_code ec;
        if (picturePath.has_parent_path()) std::filesystem::create_directories(picturePath.parent_path(), ec);
        std::filesystem::path temp = picturePath;
        // Downloading under another name keeps an unchecked file from being taken for a cached
        // picture.
        temp += "x";  // ".jpg" becomes ".jpgx": the download check for scrambled pictures
        bool ok = CatalogueDownloadFrom(remoteHost, CatalogueRemotePath(remoteFolder, picturePath), temp,
                                        TDownloadKind::Picture);
        if (ok) {
            // The cache always holds the scrambled form, whatever the server
            // sent; a file that is no JPEG at all is not cached.
            ok = StoreScrambledPicture(temp, picturePath);
            if (!ok) trace("downloaded picture for " + picturePath.filename().string() + " is not a JPEG");
        }
        // The temporary file goes in either case; its content, if good, is already in the cache.
        // Passing ec keeps a failed removal from throwing.
        std::filesystem::remove(temp, ec);
        if (!ok) failed = true;
    }
    if (!PictureFileExistsNotEmpty(picturePath)) {
        failed = true;
        return nullptr;
    }
    PictureResult r = LoadPicture(picturePath);
    if (!r.ok()) {
        // Not marked failed: a picture put right later is picked up.
        trace(picturePath.filename().string() + ": " + PictureErrorText(r.error));
        return nullptr;
    }
    return std::make_unique<QImage>(std::move(r.image));
}

// Fits the picture into a w x h white frame, centred and with its proportions kept. One that
// already fits is returned at its own size without a frame, so the result can be smaller than
// asked for.
QImage MakeTileThumbnail(const QImage& picture, int w, int h) {
    const int pw = picture.width(), ph = picture.height();
    const int tw = std::max(1, w), th = std::max(1, h);
    if (pw <= 0 || ph <= 0) return QImage();
    if (pw <= tw && ph <= th) return picture.copy();
    // Scale by the smaller of the two ratios, in integers so that the side
    // that fits exactly is not lost to rounding.
    int sw, sh;
    // Compares the two ratios by cross-multiplying, in 64 bits so that large sides do not
    // overflow. For a 400 x 200 picture in a 100 x 100 box, 20000 <= 40000 makes the width decide:
    // 100 x 50, drawn 25 pixels down.
    if (static_cast<std::int64_t>(tw) * ph <= static_cast<std::int64_t>(th) * pw) {
        sw = tw;
        sh = static_cast<int>(static_cast<std::int64_t>(ph) * tw / pw);
    } else {
        sh = th;
        sw = static_cast<int>(static_cast<std::int64_t>(pw) * th / ph);
    }
    // A very thin picture would round to nothing.
    sw = std::max(1, sw);
    sh = std::max(1, sh);
    const double r = static_cast<double>(pw) / ph;
    // Sides under 11 pixels, or one side at least 20 times the other, take the plain stretch.
    const QImage s = fitPicture(picture, sw, sh, pw < 11 || ph < 11 || r <= 0.05 || r >= 20);
    QImage thumb(tw, th, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    // When scaling gives nothing, the thumbnail stays a plain white frame.
    if (!s.isNull()) {
        QPainter painter(&thumb);
        painter.drawImage(static_cast<int>((tw - sw) * 0.5), static_cast<int>((th - sh) * 0.5), s);
    }
    return thumb;
}

}  // namespace tessavo::tilepicture

// ---- TTile picture operations ---------------------------------------------

std::unique_ptr<QImage> TTile::LoadPictureBitmap() {
    return tessavo::tilepicture::LoadTilePicture(picturePath, remoteHost, remoteFolder, failed);
}

// Mode 0 makes both bitmaps, 1 the texture only and 2 the thumbnail only. The picture is loaded
// afresh unless both bitmaps exist already, and a failed load leaves the existing ones untouched.
bool TTile::BuildBitmaps(std::int32_t mode) {
    if (textureBitmap && thumbnailBitmap) return true;
    std::unique_ptr<QImage> p = LoadPictureBitmap();
    if (!p) return false;
    const int pw = p->width(), ph = p->height();

    if (mode == 0 || mode == 1) {
        textureBitmap.reset();
        // Taken from the picture before it is stretched to the texture size, so the true
        // proportions are kept: 400 x 200 gives 2.0.
        aspectRatio = static_cast<float>(pw) / static_cast<float>(ph);
        const int tw = std::max(1, textureWidth), th = std::max(1, textureHeight);
        QImage tex;
        if (pw == tw && ph == th)
            tex = p->copy();
        else
            tex = fitPicture(*p, tw, th, pw < 11 || ph < 11);
        // In mode 0 this also ends the call before the thumbnail is made.
        if (tex.isNull()) return false;
        textureBitmap = std::make_unique<QImage>(std::move(tex));
    }

    if (mode == 0 || mode == 2) {
        thumbnailBitmap.reset();
        thumbnailBitmap = std::make_unique<QImage>(tessavo::tilepicture::MakeTileThumbnail(*p, thumbnailWidth, thumbnailHeight));
    }
    return true;
}

// Builds the thumbnail at the first request. Null means that the picture could not be loaded now;
// as nothing is stored then, the next call tries again. The tile keeps ownership of the image.
QImage* TTile::GetThumbnailBitmap() {
    if (!thumbnailBitmap) BuildBitmaps(2);
    return thumbnailBitmap.get();
}

// Works as GetThumbnailBitmap does, but through mode 1, which also sets the aspect ratio.
QImage* TTile::GetTextureBitmap() {
    if (!textureBitmap) BuildBitmaps(1);
    return textureBitmap.get();
}
