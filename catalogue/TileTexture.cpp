#include "catalogue/TileTexture.h"

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTree.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/image/Image.h"
#include "platform/thread/GuiThread.h"
#include "platform/trace/Trace.h"

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

void trace(const std::string& text) { tessavo::platform::Trace("textures", text); }

QRgb fromBgr(int32_t c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The power of two GLU would scale a side to: the nearest one, 3 * 2^k going up.
int powerOfTwoSide(int v) {
    int p = 1;
    for (unsigned u = static_cast<unsigned>(std::max(v, 1));; u >>= 1, p *= 2) {
        if (u == 1) return p;
        if (u == 3) return p * 4;
    }
}

// GLU's own rescaling of pictures whose sides are not powers of two loses
// the last row in some cases (a black line along the texture's edge), so
// such pictures are brought to the power-of-two size with our resampler first.
QImage powerOfTwoPicture(const QImage& picture) {
    const int w = powerOfTwoSide(picture.width()), h = powerOfTwoSide(picture.height());
    if (w == picture.width() && h == picture.height()) return picture;
    return tessavo::image::resampleLanczos3(picture, w, h);
}

// Tile pictures are square whatever the tile's proportions, so on a long tile
// the texels lie several times closer along one side than along the other.
// Plain mipmapping picks its level by the denser side and blurs the grout of
// the other one into wide light streaks wherever the floor is seen at a
// slant (tiles laid at 45 degrees show it most). Such textures get
// anisotropic filtering, where the driver has it, which follows the slant
// instead; the others stay as they are (it costs a software renderer time).
// Leaves the texture bound.
void filterAlongTheSlant(int glId, const QImage& picture, float widthMm, float heightMm) {
    if (widthMm <= 0.0f || heightMm <= 0.0f || picture.isNull()) return;
    const float across = static_cast<float>(picture.width()) / widthMm;
    const float along = static_cast<float>(picture.height()) / heightMm;
    if (std::max(across, along) < 1.5f * std::min(across, along)) return;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || (!std::strstr(extensions, "GL_ARB_texture_filter_anisotropic") &&
                        !std::strstr(extensions, "GL_EXT_texture_filter_anisotropic")))
        return;
    GLfloat most = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(glId));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY, std::min(most, 16.0f));
}

// Uploads tightly packed rows (bottom row first) with mipmaps into texture
// `into`, or a new one when it is 0; the texture stays bound.
int uploadPixels(const std::vector<unsigned char>& buffer, int w, int h, bool rgba, int into) {
    GLuint id = static_cast<GLuint>(into);
    if (id == 0) glGenTextures(1, &id);
    if (id == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, -1.0f);
    // Rows of 3-byte pixels are not 4-byte aligned in general.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = rgba ? GL_RGBA : GL_RGB;
    gluBuild2DMipmaps(GL_TEXTURE_2D, rgba ? GL_RGBA : GL_RGB, w, h, format, GL_UNSIGNED_BYTE, buffer.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return static_cast<int>(id);
}

// The picture quarter-turned for a tile's angle; any other angle leaves it.
QImage turnedPicture(const QImage& picture, int32_t angle) {
    if (angle == 90) return tessavo::image::rotateQuarterTurns(picture, 1);
    if (angle == 180) return tessavo::image::rotateQuarterTurns(picture, 2);
    if (angle == 270) return tessavo::image::rotateQuarterTurns(picture, 3);
    return picture;
}

QImage plainPicture(int32_t colour) {
    QImage plain(64, 64, QImage::Format_RGB32);
    plain.fill(fromBgr(colour));
    return plain;
}

// Every tile key the process holds, by id, whichever manager made it: a
// tile's texture keeps its keys from one view to the next, and a key is
// told by its id alone in the meshes and their lists. An entry goes when
// its key is given back (its tile's texture goes with the room that asked
// for it); ids are never given twice, so an id whose key went finds nothing.
struct TileKeyEntry {
    int picture = 0;     // GL name of the shared upload
    std::uint64_t madeBy = 0;  // serial of the manager that uploaded it
    QImage source;       // the tile's picture (shared pixels), for OwnPixels
    int32_t angle = 0;
    int32_t groutWidth = 0;
    int32_t groutColour = 0;
    float widthMm = 0.0f;  // the turned picture's repeat
    float heightMm = 0.0f;
    int own = 0;         // GL name of OwnPixels' upload
    std::uint64_t ownBy = 0;   // serial of the manager that made it
};
struct TileKeyRegister {
    std::mutex mutex;  // tile textures may go on the catalogue's worker
    std::unordered_map<int, TileKeyEntry> keys;
    // OwnPixels' uploads of keys given back, by the serial of the manager
    // that deletes them (GL names are deleted on their own context).
    std::vector<std::pair<std::uint64_t, int>> ownGone;
    int next = 0;
};
TileKeyRegister& tileKeys() {
    // Never destroyed: the tile catalogue's textures may go after it at exit.
    static auto* keys = new TileKeyRegister;
    return *keys;
}

// The tiles that hold textures, or a decoded picture since they did
// (TTile::ReleaseTextures, TTextureManager::GiveBackTilePictures). A
// tile leaves the list as it goes, which may be on the catalogue's worker.
struct TileTextureHolders {
    std::mutex mutex;
    std::unordered_set<TTile*> tiles;
};
TileTextureHolders& tileTextureHolders() {
    static auto* holders = new TileTextureHolders;
    return *holders;
}

// The texture managers alive, by serial (TTextureManager::Live).
struct LiveManagers {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, TTextureManager*> bySerial;
    std::uint64_t next = 1;
};
LiveManagers& liveManagers() {
    static auto* managers = new LiveManagers;
    return *managers;
}

}  // namespace

// ---- TTeksturaElementu -----------------------------------------------------

std::string TTeksturaElementu::FileNameStem() const {
    std::string s = TextureFilePath;
    const auto slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    const auto dot = s.find_last_of('.');
    if (dot != std::string::npos) s.erase(dot);
    return s;
}

std::string TTeksturaElementu::PreviewRemotePath() const {
    return CatalogueRemotePath("kolory/preview/", PreviewFile());
}

// ---- TTileTexture -------------------------------------------------------------

bool TileKeepsOrientation(int32_t tw, int32_t th, float r) {
    return (tw > th && r >= 1.0f) || (tw < th && r < 1.0f);
}

bool TTileTexture::InitFromTile(TTile* tile, TTextureManager* manager) {
    if (!tile || !manager || GLTextureId > 0) return false;
    QImage* picture = tile->GetTextureBitmap();
    if (!picture || picture->width() < 3 || picture->height() < 3) return false;
    source_ = *picture;
    UseManager(manager);
    tile_ = tile;
    const int32_t tw = tile->width, th = tile->height;
    if (TileKeepsOrientation(tw, th, tile->aspectRatio)) {
        Width = static_cast<float>(tw);
        Height = static_cast<float>(th);
    } else {
        // The tile's sizes are turned to match its picture.
        Width = static_cast<float>(th);
        Height = static_cast<float>(tw);
        tile->width = th;
        tile->height = tw;
    }
    Name = tile->name;
    return true;
}

TTileTexture* TTileTexture::PrepareGLTexture(const TTileTextureParameters& parameters, const int32_t* groutWidth,
                                             const int32_t* groutColour) {
    const int32_t g = groutWidth ? *groutWidth : 0;
    const int32_t c = groutColour ? *groutColour : 0xFFFFFF;
    for (const auto& [id, p] : variants_) {
        if (p->Angle == parameters.Angle && p->GroutWidth == g && p->GroutColour == c) {
            GLTextureId = id;
            Width = static_cast<float>(p->Width);
            Height = static_cast<float>(p->Height);
            return this;
        }
    }
    TTextureManager* manager = GetTextureManager();
    if (source_.isNull() || !manager) {
        // No picture (yet): nothing to upload, but what was asked for is kept.
        if (!asked_) asked_ = std::make_unique<TTileTextureParameters>();
        asked_->Angle = parameters.Angle;
        asked_->GroutWidth = g;
        asked_->GroutColour = c;
        asked_->Width = static_cast<int32_t>(Width);
        asked_->Height = static_cast<int32_t>(Height);
        return this;
    }
    OrientFor(parameters);
    GLTextureId = manager->TileKey(source_, parameters.Angle, g, c, Width, Height);
    auto p = std::make_unique<TTileTextureParameters>();
    p->Angle = parameters.Angle;
    p->GroutWidth = g;
    p->GroutColour = c;
    p->Width = static_cast<int32_t>(Width);
    p->Height = static_cast<int32_t>(Height);
    variants_.emplace_back(GLTextureId, std::move(p));
    return this;
}

TTileTexture::~TTileTexture() {
    for (const auto& [id, p] : variants_)
        if (TTextureManager::IsTileKey(id)) TTextureManager::ReleaseTileKey(id);
}

TTextureManager* TTileTexture::GetTextureManager() const { return TTextureManager::Live(manager_); }

void TTileTexture::UseManager(TTextureManager* manager) {
    if (manager) manager_ = manager->Serial();
    const std::uint64_t asker = manager ? manager->Serial() : 0;
    if (std::find(askedThrough_.begin(), askedThrough_.end(), asker) == askedThrough_.end())
        askedThrough_.push_back(asker);
}

TTileTextureParameters* TTileTexture::GetCurrentParameters() const {
    if (TTileTextureParameters* shown = FindParameters(&GLTextureId)) return shown;
    return GLTextureId > 0 ? nullptr : asked_.get();
}

TTileTextureParameters* TTileTexture::FindParameters(const int32_t* glId) const {
    if (!glId) return nullptr;
    for (const auto& [id, p] : variants_)
        if (id == *glId) return p.get();
    return nullptr;
}

void TTileTexture::RotateAndOrient(QImage& picture, const TTileTextureParameters& parameters) {
    picture = turnedPicture(picture, parameters.Angle);
    OrientFor(parameters);
}

void TTileTexture::OrientFor(const TTileTextureParameters& parameters) {
    const int a = parameters.Angle;
    if (a != 0 && a != 90 && a != 180 && a != 270) return;
    int32_t tw = 0, th = 0;
    float r = 1.0f;
    if (tile_) {
        tw = tile_->width;
        th = tile_->height;
        r = tile_->aspectRatio;
    } else {
        tw = static_cast<int32_t>(Width);
        th = static_cast<int32_t>(Height);
    }
    const bool keep = TileKeepsOrientation(tw, th, r);
    const bool across = a == 90 || a == 270;
    if (keep != across) {
        Width = static_cast<float>(tw);
        Height = static_cast<float>(th);
    } else {
        Width = static_cast<float>(th);
        Height = static_cast<float>(tw);
    }
}

void TTileTexture::AddGroutBorder(QImage& picture, int32_t g, int32_t c) {
    if (g <= 0 || picture.isNull()) return;
    QImage framed(picture.width() + 2 * g, picture.height() + 2 * g, QImage::Format_RGB32);
    if (framed.isNull()) return;
    framed.fill(fromBgr(c));
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(src.constScanLine(y)), src.width(),
                    reinterpret_cast<QRgb*>(framed.scanLine(y + g)) + g);
    picture = std::move(framed);
}

// ---- TTile::GetTexture ----------------------------------------------------------

KluczDoTekstur TileTextureKey(float angle, const TTileTextureParameters* recorded) {
    KluczDoTekstur key;
    if (std::isnan(angle))
        key.first = 0;
    else if (angle >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        key.first = std::numeric_limits<int32_t>::max();
    else if (angle <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        key.first = std::numeric_limits<int32_t>::min();
    else
        key.first = static_cast<int32_t>(angle);
    key.second = recorded ? recorded->GroutWidth : 2;
    key.third = recorded ? recorded->GroutColour : 0xFFFFFF;
    return key;
}

TTileTexture* TTile::GetTextureAt(TTextureManager* manager, float angle, const TTileTextureParameters* recorded) {
    const KluczDoTekstur key = TileTextureKey(angle, recorded);
    TTileTextureParameters parameters;
    parameters.Angle = key.first;
    return GetTexture(manager, parameters, key.second, key.third);
}

TTileTexture* TTile::GetTexture(TTextureManager* manager, const TTileTextureParameters& parameters,
                                int32_t second, int32_t third) {
    const KluczDoTekstur key{parameters.Angle, second, third};
    const std::string picture = picturePath.Path().string();
    auto it = textures.find(key);
    if (it != textures.end()) {
        TTileTexture* texture = it->second.get();
        // The view asking now is the one new variants are made for (the
        // one that made the texture may be gone).
        texture->UseManager(manager);
        // Made while the picture was still on its way (GUI thread): made
        // again, in place, once it has arrived. One whose fetch failed asks
        // for it again (the fetch-later table says whether the room needs
        // it anew since).
        if (texture->GLTextureId <= 0 && manager) {
            const TFetchLaterState state = CatalogueFetchLaterState(picture);
            if ((state == TFetchLaterState::Arrived || state == TFetchLaterState::Failed) &&
                texture->InitFromTile(this, manager))
                texture->PrepareGLTexture(parameters, &second, &third);
            else if (CatalogueFetchLaterState(picture) == TFetchLaterState::Failed)
                manager->NoteMissingPicture(picture);
        }
        return texture;
    }
    auto texture = std::make_shared<TTileTexture>();
    texture->SetTile(this);
    texture->UseManager(manager);
    texture->InitFromTile(this, manager);
    texture->PrepareGLTexture(parameters, &second, &third);
    if (manager && texture->GLTextureId <= 0 && CatalogueFetchLaterState(picture) == TFetchLaterState::Failed)
        manager->NoteMissingPicture(picture);
    TTileTexture* raw = texture.get();
    if (textures.empty()) {
        TileTextureHolders& holders = tileTextureHolders();
        const std::lock_guard lock(holders.mutex);
        holders.tiles.insert(this);
    }
    textures.emplace(key, std::move(texture));
    return raw;
}

TTile::~TTile() {
    TileTextureHolders& holders = tileTextureHolders();
    const std::lock_guard lock(holders.mutex);
    holders.tiles.erase(this);
}

void TTile::ReleaseTextures(const TTextureManager* manager) {
    if (!manager) return;
    const std::uint64_t serial = manager->Serial();
    std::vector<std::shared_ptr<TTileTexture>> going;
    {
        TileTextureHolders& holders = tileTextureHolders();
        const std::lock_guard lock(holders.mutex);
        for (TTile* tile : holders.tiles) {
            for (auto it = tile->textures.begin(); it != tile->textures.end();) {
                std::vector<std::uint64_t>& askers = it->second->askedThrough_;
                std::erase(askers, serial);
                if (askers.empty()) {
                    going.push_back(std::move(it->second));
                    it = tile->textures.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    // Outside the list's lock: each texture gives its keys back.
    going.clear();
}

int TTile::TexturesHeld() {
    TileTextureHolders& holders = tileTextureHolders();
    const std::lock_guard lock(holders.mutex);
    std::size_t n = 0;
    for (const TTile* tile : holders.tiles) n += tile->textures.size();
    return static_cast<int>(n);
}

// ---- TTextureManager ---------------------------------------------------------------

TTextureManager::TTextureManager() {
    {
        LiveManagers& live = liveManagers();
        const std::lock_guard lock(live.mutex);
        serial_ = live.next++;
        live.bySerial.emplace(serial_, this);
    }
    SetDefaultTextureState();
    // What texture units 1 and 2 bind while a grouted tile key is drawn:
    // made here, since a key may be drawn first from a display list, where
    // nothing can be uploaded. The unit's level of detail is left as every
    // upload leaves it, so that a view draws the keys of another alike
    // before it has uploaded anything of its own.
    QImage white(1, 1, QImage::Format_RGB32);
    white.fill(Qt::white);
    white_ = UploadBitmap(white);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TTextureManager::~TTextureManager() {
    {
        LiveManagers& live = liveManagers();
        const std::lock_guard lock(live.mutex);
        live.bySerial.erase(serial_);
    }
    // The tile pictures stay with the context's textures: keys made here
    // may still be bound by another view of the same contexts. What was
    // owed a deletion here is left to the contexts too.
    {
        TileKeyRegister& keys = tileKeys();
        const std::lock_guard lock(keys.mutex);
        std::erase_if(keys.ownGone, [this](const std::pair<std::uint64_t, int>& own) { return own.first == serial_; });
    }
    Bind(0);
    glDisable(GL_TEXTURE_2D);
    items_.clear();
}

TTextureManager* TTextureManager::Live(std::uint64_t serial) {
    if (serial == 0) return nullptr;
    LiveManagers& live = liveManagers();
    const std::lock_guard lock(live.mutex);
    const auto it = live.bySerial.find(serial);
    return it == live.bySerial.end() ? nullptr : it->second;
}

void TTextureManager::SetDefaultTextureState() {
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

int TTextureManager::GetTexture(const std::string& remote, const std::string& local, int32_t colour,
                                bool downloadOnly) {
    namespace tp = tessavo::tilepicture;
    if (local.empty()) {
        if (downloadOnly) return 0;
        if (auto it = colourTextures_.find(colour); it != colourTextures_.end()) return it->second;
        const int id = UploadBitmap(plainPicture(colour));
        if (id == 0) return 0;
        items_.emplace_back(std::string(), id);
        colourTextures_[colour] = id;
        return id;
    }

    const std::filesystem::path localPath(local);
    if (!tp::PictureFileExistsNotEmpty(localPath)) {
        if (tessavo::platform::OnGuiThread(tessavo::platform::GuiApp::WithWindows)) {
            // The windows do not wait for the picture: it is fetched on the
            // download module's worker, and meanwhile the texture is its
            // plain colour under the picture's name. UploadArrivedPictures
            // puts the picture into the same texture once it is here, so
            // every surface that uses it shows it without being rebuilt.
            const std::string remoteName = remote;
            const auto fetchLater = [&] {
                return CatalogueFetchLater(
                    local,
                    [remoteName, localPath] {
                        if (remoteName.empty())
                            CatalogueDownload(CatalogueRemotePath("kolory/", localPath), localPath);
                        else
                            CatalogueDownloadAddress(remoteName, localPath, true);
                        return tessavo::tilepicture::PictureFileExistsNotEmpty(localPath);
                    },
                    downloadOnly ? TFetchNeed::Ahead : TFetchNeed::Shown);
            };
            for (const auto& [name, id] : items_) {
                if (!tessavo::platform::EqualsAsciiNoCase(name, local)) continue;
                // It stood in for a picture that did not come: asked for
                // again once the room needs its files anew.
                if (const auto it = std::find(missing_.begin(), missing_.end(), id);
                    it != missing_.end() && fetchLater()) {
                    missing_.erase(it);
                    placeholders_.push_back(id);
                    missingNames_.erase(local);
                } else if (!downloadOnly && CatalogueFetchLaterState(local) == TFetchLaterState::Waiting) {
                    // Still on its way, perhaps for a room the person has
                    // left: this room shows it, and it goes with this room.
                    fetchLater();
                }
                return downloadOnly ? 0 : id;
            }
            if (!fetchLater()) {
                if (CatalogueFetchLaterState(local) == TFetchLaterState::Failed) missingNames_.insert(local);
                return 0;
            }
            missingNames_.erase(local);
            if (downloadOnly) return 0;
            const int id = UploadBitmap(plainPicture(colour));
            if (id == 0) return 0;
            items_.emplace_back(local, id);
            placeholders_.push_back(id);
            return id;
        }
        if (remote.empty())
            CatalogueDownload(CatalogueRemotePath("kolory/", localPath), localPath);
        else
            CatalogueDownloadAddress(remote, localPath, true);
    }
    if (!tp::PictureFileExistsNotEmpty(localPath) || downloadOnly) return 0;

    for (const auto& [name, id] : items_)
        if (tessavo::platform::EqualsAsciiNoCase(name, local)) return id;

    const int id = UploadPictureFile(local, 0);
    if (id == 0) return 0;
    items_.emplace_back(local, id);
    return id;
}

int TTextureManager::UploadPictureFile(const std::string& local, int into) {
    const std::filesystem::path localPath(local);
    const std::string ext = tessavo::platform::UpperAscii(localPath.extension().string());
    tessavo::image::Format format = tessavo::image::Format::Unknown;
    if (ext == ".BMP") format = tessavo::image::Format::Bmp;
    else if (ext == ".JPG") format = tessavo::image::Format::Jpeg;
    else if (ext == ".PNG") format = tessavo::image::Format::Png;
    if (format == tessavo::image::Format::Unknown) {
        trace(local + ": not a texture picture (.bmp, .jpg, .png)");
        return 0;
    }
    const auto decoded = tessavo::image::loadFile(localPath, format);
    if (!decoded.ok()) {
        trace(local + ": " + tessavo::image::errorText(decoded.error));
        return 0;
    }
    uploadInto_ = into;
    const int id = format == tessavo::image::Format::Png ? UploadPng(decoded.image) : UploadBitmap(decoded.image);
    uploadInto_ = 0;
    return id;
}

int TTextureManager::UploadArrivedPictures() {
    int replaced = 0;
    std::vector<int> waiting;
    for (const int id : placeholders_) {
        const std::string local = GetTextureName(id);
        switch (CatalogueFetchLaterState(local)) {
        case TFetchLaterState::Waiting:
            waiting.push_back(id);
            break;
        case TFetchLaterState::Arrived:
            if (UploadPictureFile(local, id) == id) ++replaced;
            break;
        default:
            // It did not come: the plain colour stays, and the picture is
            // asked for again when the room next needs it.
            missing_.push_back(id);
            missingNames_.insert(local);
            break;
        }
    }
    placeholders_ = std::move(waiting);
    return replaced;
}

std::vector<std::string> TTextureManager::MissingPictures() const {
    std::vector<std::string> names;
    for (const std::string& local : missingNames_) {
        // Only what is still missing: the file may have come another way.
        if (tessavo::tilepicture::PictureFileExistsNotEmpty(local)) continue;
        names.push_back(std::filesystem::path(local).filename().string());
    }
    return names;
}

int TTextureManager::AddTexture(const std::string& name, const QImage& png) {
    if (png.isNull()) return 0;
    const int id = UploadPng(png);
    if (id == 0) return 0;
    items_.emplace_back(name, id);
    return id;
}

int TTextureManager::UploadBitmap(const QImage& bitmap) {
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) return 0;
    const QImage b = powerOfTwoPicture(bitmap.convertToFormat(QImage::Format_RGB32));
    const int w = b.width(), h = b.height();
    std::vector<unsigned char> buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y) {
        // Texture rows run bottom-up.
        const QRgb* row = reinterpret_cast<const QRgb*>(b.constScanLine(h - 1 - y));
        unsigned char* out = &buffer[static_cast<std::size_t>(w) * static_cast<std::size_t>(y) * 3];
        for (int x = 0; x < w; ++x) {
            out[3 * x] = static_cast<unsigned char>(qRed(row[x]));
            out[3 * x + 1] = static_cast<unsigned char>(qGreen(row[x]));
            out[3 * x + 2] = static_cast<unsigned char>(qBlue(row[x]));
        }
    }
    return uploadPixels(buffer, w, h, false, uploadInto_);
}

int TTextureManager::UploadPng(const QImage& png) {
    if (png.isNull() || png.width() <= 0 || png.height() <= 0) return 0;
    const bool alpha = png.hasAlphaChannel();
    const QImage p = powerOfTwoPicture(png.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32))
                         .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = p.width(), h = p.height();
    const int n = alpha ? 4 : 3;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * n);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(p.constScanLine(h - 1 - y));
        unsigned char* out = &buffer[static_cast<std::size_t>(w) * static_cast<std::size_t>(y) * n];
        for (int x = 0; x < w; ++x) {
            out[n * x] = static_cast<unsigned char>(qRed(row[x]));
            out[n * x + 1] = static_cast<unsigned char>(qGreen(row[x]));
            out[n * x + 2] = static_cast<unsigned char>(qBlue(row[x]));
            if (alpha) out[n * x + 3] = static_cast<unsigned char>(qAlpha(row[x]));
        }
    }
    return uploadPixels(buffer, w, h, alpha, uploadInto_);
}

int TTextureManager::TileKey(const QImage& picture, int32_t angle, int32_t groutWidth, int32_t groutColour,
                             float widthMm, float heightMm) {
    if (picture.isNull()) return 0;
    const int32_t g = std::max(groutWidth, 0);
    // The picture goes up unturned, so its filtering is decided by its
    // own repeat, the key's turned back: every key of it, whichever turn
    // came first, draws the same upload as its own upload would have been.
    const bool across = angle == 90 || angle == 270;
    const float pictureWidth = across ? heightMm : widthMm, pictureHeight = across ? widthMm : heightMm;
    const TilePicture shared{picture.cacheKey(), g, pictureWidth, pictureHeight};
    int id = 0;
    if (const auto it = tilePictures_.find(shared); it != tilePictures_.end()) {
        id = it->second;
    } else {
        id = UploadTilePicture(picture, g, pictureWidth, pictureHeight);
        if (id == 0) return 0;
        tilePictures_.emplace(shared, id);
    }
    if (g > 0 && white_ == 0) return 0;
    // The key's own id: what the meshes, their lists and the document tell
    // the key by. Not a GL name (a GL texture object costs a kilobyte or
    // more even without pixels, and rooms have thousands of keys): ids from
    // 2^30 up, far above the names GL hands out (counted up from 1), and
    // numbered for the whole process so that no two managers' keys meet.
    TileKeyRegister& keys = tileKeys();
    const std::lock_guard lock(keys.mutex);
    if (keys.next == std::numeric_limits<int>::max() - kFirstTileKey) return 0;
    const int name = kFirstTileKey + keys.next++;
    TileKeyEntry& key = keys.keys[name];
    key.picture = id;
    key.madeBy = serial_;
    key.source = picture;
    key.angle = angle;
    key.groutWidth = g;
    key.groutColour = groutColour;
    key.widthMm = widthMm;
    key.heightMm = heightMm;
    return name;
}

void TTextureManager::ReleaseTileKey(int id) {
    QImage gone;  // let go of outside the lock
    TileKeyRegister& keys = tileKeys();
    const std::lock_guard lock(keys.mutex);
    const auto it = keys.keys.find(id);
    if (it == keys.keys.end()) return;
    std::swap(gone, it->second.source);
    // Its own upload goes with the manager that made it, while that lives
    // (one that went left its names to the contexts).
    if (it->second.own > 0 && Live(it->second.ownBy)) keys.ownGone.emplace_back(it->second.ownBy, it->second.own);
    keys.keys.erase(it);
}

int TTextureManager::TileKeysAlive() {
    TileKeyRegister& keys = tileKeys();
    const std::lock_guard lock(keys.mutex);
    return static_cast<int>(keys.keys.size());
}

int TTextureManager::OwnPixelsUploads() const {
    TileKeyRegister& keys = tileKeys();
    const std::lock_guard lock(keys.mutex);
    int n = 0;
    for (const auto& [id, key] : keys.keys) n += key.own > 0 && key.ownBy == serial_;
    for (const auto& [by, own] : keys.ownGone) n += by == serial_;
    return n;
}

void TTextureManager::GiveBackTilePictures() {
    // The decoded pictures of the tiles that keep no texture (their uploads
    // are among those no key binds, below).
    std::vector<std::unique_ptr<QImage>> decoded;
    {
        TileTextureHolders& holders = tileTextureHolders();
        const std::lock_guard lock(holders.mutex);
        for (auto it = holders.tiles.begin(); it != holders.tiles.end();) {
            if ((*it)->textures.empty()) {
                decoded.push_back(std::move((*it)->textureBitmap));
                it = holders.tiles.erase(it);
            } else {
                ++it;
            }
        }
    }
    decoded.clear();

    std::vector<GLuint> names;
    std::set<int> bound;  // this manager's pictures that keys alive bind
    {
        TileKeyRegister& keys = tileKeys();
        const std::lock_guard lock(keys.mutex);
        for (const auto& [id, key] : keys.keys)
            if (key.madeBy == serial_) bound.insert(key.picture);
        std::erase_if(keys.ownGone, [&](const std::pair<std::uint64_t, int>& own) {
            if (own.first != serial_) return false;
            names.push_back(static_cast<GLuint>(own.second));
            return true;
        });
    }
    std::erase_if(tilePictures_, [&](const auto& entry) {
        if (bound.count(entry.second)) return false;
        names.push_back(static_cast<GLuint>(entry.second));
        return true;
    });
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

int TTextureManager::UploadTilePicture(const QImage& source, int32_t groutWidth, float widthMm, float heightMm) {
    // Unturned: a key's turn turns the texture coordinates (BindTileKey).
    // The grout frame is the same all round, and scaling and mipmapping
    // treat both sides and both directions alike, so the turned coordinates
    // find what a turned upload would hold. widthMm x heightMm is the
    // unturned picture's repeat: with it the slant's filtering is what a
    // turned upload with its turned repeat gets.
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    if (groutWidth <= 0) {
        const int id = UploadBitmap(picture);
        if (id > 0) filterAlongTheSlant(id, picture, widthMm, heightMm);
        return id;
    }
    // Scaling and mipmapping are sums of texels with fixed weights, so the
    // picture framed in colour c scales to (the picture framed in black) +
    // c * (the frame alone): both halves are scaled here, the first as RGB,
    // the second as alpha, and BindTileKey adds them up with the key's c.
    QImage framed = picture;
    TTileTexture::AddGroutBorder(framed, groutWidth, 0x000000);
    QImage frame(framed.size(), QImage::Format_RGB32);
    if (framed.isNull() || frame.isNull()) return 0;
    frame.fill(Qt::white);
    for (int y = groutWidth; y < groutWidth + picture.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(frame.scanLine(y)) + groutWidth, picture.width(), qRgb(0, 0, 0));
    const QImage colours = powerOfTwoPicture(framed), share = powerOfTwoPicture(frame);
    const int w = colours.width(), h = colours.height();
    if (share.width() != w || share.height() != h) return 0;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        // Texture rows run bottom-up.
        const QRgb* c = reinterpret_cast<const QRgb*>(colours.constScanLine(h - 1 - y));
        const QRgb* f = reinterpret_cast<const QRgb*>(share.constScanLine(h - 1 - y));
        unsigned char* out = &buffer[static_cast<std::size_t>(w) * static_cast<std::size_t>(y) * 4];
        for (int x = 0; x < w; ++x) {
            out[4 * x] = static_cast<unsigned char>(qRed(c[x]));
            out[4 * x + 1] = static_cast<unsigned char>(qGreen(c[x]));
            out[4 * x + 2] = static_cast<unsigned char>(qBlue(c[x]));
            out[4 * x + 3] = static_cast<unsigned char>(qRed(f[x]));
        }
    }
    const int id = uploadPixels(buffer, w, h, true, 0);
    if (id > 0) filterAlongTheSlant(id, framed, widthMm, heightMm);
    return id;
}

int TTextureManager::OwnPixels(int glId) {
    if (!IsTileKey(glId)) return glId;
    TileKeyEntry key;
    {
        TileKeyRegister& keys = tileKeys();
        const std::lock_guard lock(keys.mutex);
        const auto it = keys.keys.find(glId);
        if (it == keys.keys.end()) return 0;
        if (it->second.own > 0) return it->second.own;
        key = it->second;
    }
    // Its texture went with its picture: the shared upload is what is left.
    if (key.source.isNull()) return key.picture;
    QImage picture = turnedPicture(key.source, key.angle);
    TTileTexture::AddGroutBorder(picture, key.groutWidth, key.groutColour);
    const int id = UploadBitmap(picture);
    if (id <= 0) return 0;
    filterAlongTheSlant(id, picture, key.widthMm, key.heightMm);
    TileKeyRegister& keys = tileKeys();
    const std::lock_guard lock(keys.mutex);
    const auto it = keys.keys.find(glId);
    if (it == keys.keys.end()) {
        // Given back meanwhile (on another thread): deleted with the others.
        keys.ownGone.emplace_back(serial_, id);
        return id;
    }
    it->second.own = id;
    it->second.ownBy = serial_;
    return id;
}

TTextureLook TTextureManager::Look(int glId) const {
    if (!IsTileKey(glId)) return TTextureLook{glId};
    TileKeyRegister& keys = tileKeys();
    const std::lock_guard lock(keys.mutex);
    const auto it = keys.keys.find(glId);
    if (it == keys.keys.end()) return {};
    const TileKeyEntry& key = it->second;
    const int turn = key.angle == 90 ? 1 : key.angle == 180 ? 2 : key.angle == 270 ? 3 : 0;
    return TTextureLook{key.picture, turn, key.groutWidth > 0, key.groutColour};
}

void TTextureManager::BindTileKey(const TileKeyBinding& key) {
    tileKeyBound_ = true;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(key.picture));
    // The turn: texture coordinates (u, v) of the turned picture find the
    // unturned one's at the matrix's (u, v) (columns first; quarter turns
    // counter-clockwise as seen, v up).
    static constexpr GLfloat kTurns[4][16] = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1},
        {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1},
        {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1},
    };
    const int turn = key.angle == 90 ? 1 : key.angle == 180 ? 2 : key.angle == 270 ? 3 : 0;
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(kTurns[turn]);
    glMatrixMode(static_cast<GLenum>(matrixMode));
    if (key.groutWidth <= 0) {
        for (const GLenum unit : {GL_TEXTURE2, GL_TEXTURE1}) {
            glActiveTexture(unit);
            glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    const GLfloat grout[4] = {static_cast<GLfloat>(key.groutColour & 0xFF) / 255.0f,
                              static_cast<GLfloat>((key.groutColour >> 8) & 0xFF) / 255.0f,
                              static_cast<GLfloat>((key.groutColour >> 16) & 0xFF) / 255.0f, 1.0f};
    // Unit 0: the grout's colour times the frame's share of the texel.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, grout);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    // Unit 1: plus the picture's own colours (unit 0's texel); unit 2: times
    // the lit colour, as GL_MODULATE does. Their own texture is plain white
    // so that their texture coordinates play no part.
    for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE2}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(white_));
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, unit == GL_TEXTURE1 ? GL_ADD : GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, unit == GL_TEXTURE1 ? GL_TEXTURE0 : GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    }
    glActiveTexture(GL_TEXTURE0);
}

void TTextureManager::EndTileKey() {
    // From the first tile key bound on, every time: a display list compiled
    // with a key must carry its own way back.
    if (!tileKeyBound_) return;
    for (const GLenum unit : {GL_TEXTURE2, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

std::string TTextureManager::GetTextureName(int glId) const {
    if (glId == 0) return {};
    for (const auto& [name, id] : items_)
        if (id == glId) return name;
    return {};
}

std::string TTextureManager::GetTextureNameOf(const int* glId) const {
    return glId ? GetTextureName(*glId) : std::string();
}

void TTextureManager::Bind(int glId) {
    if (IsTileKey(glId)) {
        TileKeyBinding key;
        {
            TileKeyRegister& keys = tileKeys();
            const std::lock_guard lock(keys.mutex);
            if (const auto it = keys.keys.find(glId); it != keys.keys.end())
                key = {it->second.picture, it->second.angle, it->second.groutWidth, it->second.groutColour,
                       it->second.own};
        }
        if (key.picture > 0 && key.own <= 0) {
            BindTileKey(key);
            return;
        }
        // Its own upload once made; an id that is no key's binds nothing
        // (it is never a GL name).
        glId = key.own;
    }
    EndTileKey();
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(glId));
}

void TTextureManager::Unbind() {
    Bind(0);
}

void TTextureManager::DeleteAll(const std::set<int>& keep) {
    std::vector<GLuint> ids;
    ids.reserve(items_.size());
    std::vector<std::pair<std::string, int>> kept;
    for (const auto& item : items_) {
        if (keep.count(item.second))
            kept.push_back(item);
        else if (item.second > 0)
            ids.push_back(static_cast<GLuint>(item.second));
    }
    if (!ids.empty()) glDeleteTextures(static_cast<GLsizei>(ids.size()), ids.data());
    items_ = std::move(kept);
    std::erase_if(colourTextures_, [&keep](const auto& entry) { return !keep.count(entry.second); });
    std::erase_if(placeholders_, [&keep](int id) { return !keep.count(id); });
    std::erase_if(missing_, [&keep](int id) { return !keep.count(id); });
    GiveBackTilePictures();
}
