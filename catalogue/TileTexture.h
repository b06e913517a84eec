#pragma once
// The texture side of the catalogues: shop data, texture/material records,
// the GL texture variants of a tile (rotated, with grout) and the texture
// manager that uploads colour and material pictures to OpenGL.
//
// All GL work runs on the thread whose GL context is current (the 3D view's).
#include <QImage>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model3d/TextureSource.h"

class TTile;
class TTextureManager;

// Twelve strings of shop and order data; the first two start as "-1" (no
// shop product), the other ten empty.
struct TElementShopData {
    static constexpr int kCount = 12;
    std::array<std::string, kCount> Values{"-1", "-1"};

    std::string& operator[](int i) { return Values.at(static_cast<std::size_t>(i)); }
    const std::string& operator[](int i) const { return Values.at(static_cast<std::size_t>(i)); }
};

// One texture or material record of the element catalogue.
class TTeksturaElementu {
public:
    TTeksturaElementu() = default;
    virtual ~TTeksturaElementu() = default;

    int32_t Id = -1;               // material id of the catalogue
    std::string CategoryName;      // material group
    int32_t CategoryId = -1;
    std::string Name;
    // Local files as native (UTF-8) paths; names are the catalogue's Windows-1250
    // text converted once.
    std::string TextureFilePath;   // local picture below "kolory/"; empty for a plain colour
    std::string PreviewFilePath;   // local preview below "kolory/preview/"
    uint8_t Flag1 = 0;
    uint8_t Flag2 = 0;
    float Width = 0.0f;            // mm covered by one repeat of the texture
    float Height = 0.0f;
    int32_t GLTextureId = -1;      // tile textures: GL id of the current variant
    int32_t FurtherNumber = -1;
    int32_t Colour = 0xFFFFFF;     // 0xBBGGRR
    float Transparency = 100.0f;
    int32_t Kind = 2;
    std::string SyncCode;          // the material's code in the shop data
    TElementShopData ShopData;
    std::string RemoteAddress;     // full address of the picture; empty: "kolory/" + file name
    std::string FurtherText;

    // The texture file's name without folder and extension.
    std::string FileNameStem() const;
    // The preview's local file (empty without one) and its path on the
    // catalogue server ("kolory/preview/" + its name).
    std::filesystem::path PreviewFile() const { return std::filesystem::path(PreviewFilePath); }
    std::string PreviewRemotePath() const;
};

// Parameters of one rendered tile-texture variant; angle, grout width and
// grout colour are its key.
struct TTileTextureParameters {
    int32_t Angle = 0;            // 0, 90, 180 or 270 degrees
    int32_t GroutWidth = 0;       // pixels
    int32_t GroutColour = 0;      // 0xBBGGRR
    int32_t Width = 0;            // mm, this variant's texture size
    int32_t Height = 0;
};

// The GL texture of a tile with its variants (angle, grout).
class TTileTexture : public TTeksturaElementu {
public:
    TTileTexture() = default;
    // Gives its keys back (TTextureManager::ReleaseTileKey).
    ~TTileTexture() override;
    TTileTexture(const TTileTexture&) = delete;
    TTileTexture& operator=(const TTileTexture&) = delete;

    // Takes the tile's texture bitmap (shared, not copied) and its sizes;
    // nothing is uploaded until a variant is asked for. False when the tile
    // has no usable picture (under 3 x 3).
    bool InitFromTile(TTile* tile, TTextureManager* manager);
    // Makes the variant current; angle from the parameters. The variant's
    // id is its own, but the picture behind it is uploaded once for every
    // variant of the same grout width (TTextureManager::TileKey), by the
    // texture manager the texture was last asked through (TTile::GetTexture).
    // Without a picture (a refused InitFromTile), or once that manager is
    // gone, nothing is uploaded and the key is kept as the one asked for.
    TTileTexture* PrepareGLTexture(const TTileTextureParameters& parameters, const int32_t* groutWidth,
                                   const int32_t* groutColour);
    // The variant shown (GLTextureId's); while the texture has no picture,
    // the key it was last asked for (PrepareGLTexture), which is what a
    // surface laid with it stands for until the picture comes.
    TTileTextureParameters* GetCurrentParameters() const;
    TTileTextureParameters* FindParameters(const int32_t* glId) const;

    // Quarter-turns the picture for the angle and sets this texture's width
    // and height for it.
    void RotateAndOrient(QImage& picture, const TTileTextureParameters& parameters);
    // Only the sizes: this texture's width and height for the angle.
    void OrientFor(const TTileTextureParameters& parameters);
    // Surrounds the picture with g pixels of colour c (0xBBGGRR); g <= 0: nothing.
    static void AddGroutBorder(QImage& picture, int32_t groutWidth, int32_t groutColour);

    int VariantCount() const { return static_cast<int>(variants_.size()); }
    // The catalogue tile this is a texture of, known from its making (its
    // name and size stand in the tile's record), before its picture too.
    TTile* GetTile() const { return tile_; }
    void SetTile(TTile* tile) { tile_ = tile; }
    // The manager new variants are uploaded by: the one the texture was
    // last asked through, while it lives (a view and its manager may go
    // while the tile catalogue keeps its textures); null otherwise.
    TTextureManager* GetTextureManager() const;
    // Also notes the manager's view among those that asked for the texture
    // (null: asked for without a view), which keep it (TTile::ReleaseTextures).
    void UseManager(TTextureManager* manager);

private:
    friend class TTile;
    std::vector<std::pair<int32_t, std::unique_ptr<TTileTextureParameters>>> variants_;
    // A shared copy of the tile's texture bitmap (QImage shares the pixels),
    // so remaking the tile's bitmaps cannot leave this texture dangling.
    QImage source_;
    TTile* tile_ = nullptr;
    std::uint64_t manager_ = 0;  // TTextureManager::Serial() of the manager used
    // The serials of the managers the texture was asked through, 0 for
    // asked without one: the views whose rooms keep it.
    std::vector<std::uint64_t> askedThrough_;

    // What PrepareGLTexture was last asked for while there was no picture.
    std::unique_ptr<TTileTextureParameters> asked_;
};

// Whether a tile of tw x th whose picture has aspect ratio r keeps its
// width and height as they are (otherwise they are exchanged): a landscape
// tile with a landscape or square picture, or a portrait tile with a
// portrait picture.
bool TileKeepsOrientation(int32_t tileWidth, int32_t tileHeight, float aspectRatio);

// The 3D view's cache of GL textures by local file name; the meshes reach it
// through TTextureSource.
class TTextureManager : public TTextureSource {
public:
    TTextureManager();
    ~TTextureManager() override;
    TTextureManager(const TTextureManager&) = delete;
    TTextureManager& operator=(const TTextureManager&) = delete;

    // GL id for a picture file (fetched first when missing) or, with an empty
    // local path, for a plain colour (0xBBGGRR); 0 when there is none. On
    // the GUI thread a missing picture is not waited for: it is asked for on
    // the download module's worker and the texture shows the plain colour
    // until UploadArrivedPictures. With downloadOnly it is fetched ahead of
    // need (TFetchNeed::Ahead).
    int GetTexture(const std::string& remote, const std::string& local, int32_t colour,
                   bool downloadOnly) override;
    // Puts the pictures that arrived since into the textures that stood in
    // for them (same GL ids); the number replaced. GUI thread, its context
    // current; the caller redraws.
    int UploadArrivedPictures();
    // Textures still showing a plain colour for a picture on its way.
    int PicturesComing() const { return static_cast<int>(placeholders_.size()); }
    // The file names of the pictures asked for whose fetch failed and that
    // have not come since, in order of name. A texture that stood in for one
    // keeps its plain colour and asks for it again when GetTexture is next
    // asked for it; ForgetMissingPictures starts the list anew (the room
    // needs its files anew: what it still lacks is asked for again).
    std::vector<std::string> MissingPictures() const;
    void ForgetMissingPictures() { missingNames_.clear(); }
    // A picture of a tile (made by the tile, not here) whose fetch failed.
    void NoteMissingPicture(const std::string& local) { missingNames_.insert(local); }
    // Uploads a PNG-style image (alpha kept) and registers it under name; 0 for a null image.
    int AddTexture(const std::string& name, const QImage& png);
    // New GL texture with mipmaps from the picture as RGB; 0 for an empty picture.
    int UploadBitmap(const QImage& bitmap);
    // The same, as RGBA when the image has alpha.
    int UploadPng(const QImage& png);
    std::string GetTextureName(int glId) const;
    std::string GetTextureNameOf(const int* glId) const override;
    void Bind(int glId) override;
    void Unbind() override;
    // The id of one key of a tile picture: the picture quarter-turned by
    // `angle` (0, 90, 180, 270; any other angle leaves it as it is) and
    // framed by `groutWidth` pixels of `groutColour` (0xBBGGRR), its repeat
    // `widthMm` x `heightMm` as turned; 0 when it cannot be made. The
    // picture is decoded by the tile and uploaded here once for every key
    // of the same picture and grout width: the turn and the grout's colour
    // are the key's own and are laid when Bind binds it (the texture
    // matrix, and GL_COMBINE over units 0 to 2).
    //
    // The id is no GL name, and it is the process's, not this manager's:
    // no two keys ever get the same id, and any manager binds any key
    // (a tile keeps the keys it was first drawn with, from view to view).
    // What a key binds was uploaded on the context current when it was
    // made, so it shows wherever that context's textures do (the program's
    // contexts share theirs), as a texture name would. A drawer that binds
    // ids itself asks Look for the GL name and what to lay with it.
    int TileKey(const QImage& picture, int32_t angle, int32_t groutWidth, int32_t groutColour, float widthMm,
                float heightMm);
    // Whether an id is a tile key's (TileKey's ids lie above every GL name).
    static bool IsTileKey(int id) { return id >= kFirstTileKey; }
    // The key is given back (its tile's texture is going): from then on its
    // id binds nothing, and no key is ever given that id again, so a mesh
    // left with it shows no picture rather than another key's. What was
    // uploaded for the key alone (OwnPixels) goes at the next
    // GiveBackTilePictures of the manager that made it. Any thread.
    static void ReleaseTileKey(int id);
    // How many keys the process holds: made and not given back.
    static int TileKeysAlive();
    // For a key of a tile picture, a GL texture of its own with the picture
    // turned and framed in its grout, made once (Bind binds it from then
    // on), which any drawer may bind as it is; 0 when it cannot be made.
    // Any other id as it is.
    int OwnPixels(int glId) override;
    // For a key of a tile picture, the shared upload with the key's turn and
    // grout, which costs nothing per key; 0 for an id that is no key's. Any
    // other id as it is.
    TTextureLook Look(int glId) const override;
    // How many pictures of tiles this manager holds uploaded (one per
    // picture, grout width and repeat), and how many textures of keys' own
    // (OwnPixels) it holds, given-back keys' among them until they go.
    int TilePictureUploads() const { return static_cast<int>(tilePictures_.size()); }
    int OwnPixelsUploads() const;
    // Gives back what no key holds any longer: the tile pictures this
    // manager uploaded that no key alive binds, the textures it made for
    // keys given back (OwnPixels), and the decoded pictures of the tiles that
    // keep no texture. A room that goes gives its keys back at once
    // (TTile::ReleaseTextures) and its pictures here, once the next room
    // is in: a tile that room shows again is neither decoded nor uploaded
    // again. A key alive keeps its picture whichever view binds it. GUI
    // thread, with this manager's context current; DeleteAll does it too.
    void GiveBackTilePictures();

    // This manager among all made in the process (none is numbered twice),
    // and the one of that number while it lives (null after).
    std::uint64_t Serial() const { return serial_; }
    static TTextureManager* Live(std::uint64_t serial);

    // Deletes every texture but those in `keep` (textures still bound by
    // meshes that stay), which keep their names, then gives back the tile
    // pictures no key holds (GiveBackTilePictures); a key alive keeps its
    // picture.
    void DeleteAll(const std::set<int>& keep = {});
    void SetDefaultTextureState();

    int Count() const { return static_cast<int>(items_.size()); }

private:
    // Decodes a picture file by its extension and uploads it into texture
    // `into` (0: a new one); its id, 0 when it does not decode.
    int UploadPictureFile(const std::string& local, int into);

    std::vector<std::pair<std::string, int>> items_;
    // Textures showing a plain colour until their picture arrives, and those
    // whose picture did not come.
    std::vector<int> placeholders_;
    std::vector<int> missing_;
    // Local paths of the pictures that did not come (MissingPictures).
    std::set<std::string> missingNames_;
    int uploadInto_ = 0;
    // Plain colour textures by colour, so asking again reuses the texture.
    std::map<int32_t, int> colourTextures_;

    // Tile pictures by picture (QImage::cacheKey), grout width and the
    // unturned picture's repeat in mm (which decides its filtering); a
    // grouted one holds the picture framed in black as RGB and the frame's
    // share of each texel as alpha, so that any grout colour c is rgb + c *
    // alpha, as an upload of the picture framed in c would be.
    struct TilePicture {
        qint64 picture = 0;
        int32_t groutWidth = 0;
        float widthMm = 0.0f;
        float heightMm = 0.0f;
        auto operator<=>(const TilePicture&) const = default;
    };
    // What a key binds (the process's register of keys holds one a key).
    struct TileKeyBinding {
        int picture = 0;  // GL name of the shared upload
        int32_t angle = 0;
        int32_t groutWidth = 0;
        int32_t groutColour = 0;
        int own = 0;      // GL name of OwnPixels' upload, once made
    };
    static constexpr int kFirstTileKey = 1 << 30;
    int UploadTilePicture(const QImage& picture, int32_t groutWidth, float widthMm, float heightMm);
    // Binds the key's picture turned by the texture matrix, its grout laid by
    // units 0 to 2; EndTileKey sets the units and the matrix back (a no-op
    // until a key was first bound).
    void BindTileKey(const TileKeyBinding& key);
    void EndTileKey();

    std::map<TilePicture, int> tilePictures_;
    int white_ = 0;              // 1 x 1 white, what units 1 and 2 bind
    bool tileKeyBound_ = false;  // a tile key was bound once: Bind sets the units back
    std::uint64_t serial_ = 0;
};
