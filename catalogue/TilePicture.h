#pragma once
// Tile pictures: the scrambled JPEG form in which pictures are kept on the
// picture server and in the local cache, the reader/writer for it, and the
// plumbing that fetches a tile's picture and turns it into its thumbnail and
// texture bitmaps (the TTile members LoadPictureBitmap, BuildBitmaps,
// GetThumbnailBitmap and GetTextureBitmap are defined in TilePicture.cpp).
//
// Scrambled file: the JPEG bytes, each XOR-ed with every key byte in turn,
// except bytes 6..9, which hold the plain marker "ZUQ_" where a JFIF file has
// "JFIF". The same pass scrambles and unscrambles.
#include "platform/image/Image.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Writes the program's 8-byte texture scrambling key into buffer; byte i only
// when capacity >= i + 1. The one place the key lives: the sample catalogue
// and the download check use it through the functions below.
void FillTextureScrambleKey(std::uint8_t* buffer, std::int32_t capacity);

namespace tessavo::tilepicture {

inline constexpr std::size_t kMarkerOffset = 6;
inline constexpr std::string_view kScrambleMarker = "ZUQ_";
inline constexpr std::string_view kJfifMarker = "JFIF";

// "ZUQ_" at offset 6, letters in any case; never true for data under 10 bytes.
bool HasScrambleMarker(std::string_view data);
// XORs every byte with every key byte in turn (a no-op for keyLength <= 0).
void PassThroughKey(std::string& data, const std::uint8_t* key, std::int32_t keyLength);
// Overwrite bytes 6..9; data under 10 bytes is left alone.
void WriteJfifMarker(std::string& data);
void WriteScrambleMarker(std::string& data);

// Scrambles plain JPEG bytes with the program's key, as the server and the
// cache hold them (the bytes are not re-encoded). Data that already carries
// the marker comes back unchanged.
std::string ScrambleJpeg(std::string jpeg);
// The reverse: plain JPEG bytes from scrambled ones; plain data unchanged.
std::string DescrambleJpeg(std::string data);

// The first four bytes (little-endian) of a scrambled JFIF picture
// (FF D8 FF E0 after the pass): what the download check for ".jpgx" files
// compares a fetched picture with.
std::uint32_t ScrambledJpegSignature();

enum class PictureError {
    None,
    Missing,       // no picture file, and none could be fetched
    Unreadable,    // the file could not be read
    NotJpeg,       // the bytes are not a JPEG picture
    Damaged,       // a JPEG that does not decode, or decodes to nothing
};
const char* PictureErrorText(PictureError e);

// Reads a picture file (scrambled or plain) and decodes it.
struct PictureResult {
    QImage image;
    PictureError error = PictureError::None;
    bool ok() const { return error == PictureError::None; }
};
PictureResult LoadPicture(const std::filesystem::path& path);
// The same for bytes in memory (what the fuzz target feeds).
PictureResult DecodePicture(std::string data, std::int64_t maxPixels = tessavo::image::kMaxDecodedPixels);


// True when the file exists, can be read and is not empty.
bool PictureFileExistsNotEmpty(const std::filesystem::path& path);
// How many times PictureFileExistsNotEmpty was asked in this process (any
// thread): what a list of missing pictures costs is counted in it.
std::uint64_t PictureFileChecks();

// The largest tile picture file that is read.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 64ull << 20;

// Puts a downloaded picture (plain or scrambled JPEG) into the cache file
// `to` in its scrambled form, a piece at a time, through a temporary file
// beside it. False, and `to` as it was, when `from` is no JPEG picture, is
// larger than kMaxPictureFileBytes or cannot be copied.
bool StoreScrambledPicture(const std::filesystem::path& from, const std::filesystem::path& to);

// A tile's picture from its cache file, fetched from host + folder + the
// file's name first when the file is missing and no fetch has failed before
// (failed is set when one fails, or when there is no file). It touches no
// tile, so a worker may call it with copies of a tile's fields;
// TTile::LoadPictureBitmap is this call on the tile's own fields.
std::unique_ptr<QImage> LoadTilePicture(const std::filesystem::path& picturePath, const std::string& remoteHost,
                                        const std::string& remoteFolder, bool& failed);
// A tile's thumbnail made from its picture: a picture larger than w x h is
// fitted into it and centred on white, a smaller one is kept as it is.
QImage MakeTileThumbnail(const QImage& picture, int w, int h);

}  // namespace tessavo::tilepicture

// The JPEG picture a saver reads and writes: the compressed bytes as they
// came (so a loaded picture is written back unchanged), or an image encoded
// at the set quality.
class TJPEGImage {
public:
    int CompressionQuality = 100;

    void Clear() { data_.clear(); }
    bool Empty() const { return data_.empty(); }
    const std::string& Data() const { return data_; }
    void SetData(std::string data) { data_ = std::move(data); }
    // Encodes the image as JPEG at CompressionQuality; false for a null image.
    bool Assign(const QImage& image);
    // Decodes the bytes; a null image and the reason when they do not decode.
    tessavo::image::DecodeResult Decode(std::int64_t maxPixels = tessavo::image::kMaxDecodedPixels) const;

private:
    std::string data_;
};

// Reads and writes tile pictures in the scrambled form.
class TJPEGImageCustomSaver {
public:
    // A null key or a length of 0 or less gives key length 0 (no scrambling
    // of the bytes; the marker is still written).
    TJPEGImageCustomSaver(const std::uint8_t* key, std::int32_t keyLength);
    ~TJPEGImageCustomSaver() = default;
    TJPEGImageCustomSaver(const TJPEGImageCustomSaver&) = delete;
    TJPEGImageCustomSaver& operator=(const TJPEGImageCustomSaver&) = delete;

    // Reads the whole file and unscrambles it when it carries the marker.
    // False when the file cannot be read; IsLoaded tells whether it had bytes.
    bool LoadFromFile(const std::filesystem::path& name);
    // Writes the picture scrambled, through a temporary file beside the target
    // so a failed write keeps the old file. Nothing happens (false) unless a
    // non-empty file was loaded or a picture assigned.
    bool SaveToFile(const std::filesystem::path& name);
    TJPEGImage& GetImage() { return image_; }
    // Marks an assigned picture as ready for saving.
    void SetLoaded(bool loaded) { loaded_ = loaded; }

    bool IsLoaded() const { return loaded_; }
    bool WasScrambled() const { return wasScrambled_; }
    std::int32_t KeyLength() const { return keyLength_; }

private:
    std::vector<std::uint8_t> key_;
    std::int32_t keyLength_ = 0;
    TJPEGImage image_;
    bool loaded_ = false;
    bool wasScrambled_ = false;
};
