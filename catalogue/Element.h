#pragma once
// Catalogue elements: one entry of the element catalogue (a basin, a cabinet,
// a door ...) with its base data, its object textures and colour schemes, and
// the heavy parts loaded on demand and kept in the element: the preview
// picture, the 2D plan symbol and the 3D model. Each file is looked for in the
// catalogue's local data folder first and fetched from the catalogue server
// when it is missing.
//
// Names that come from the catalogue (model, preview and group names) become
// cache paths only as plain file names: a name with folders keeps its last
// part, and "", "." and ".." give no path at all, so nothing is ever written
// outside the data folder's sub-folders.
//
// Threads: an element belongs to the GUI thread, which loads, shows and frees
// its parts. A download worker never changes an element: it reads where the
// files are (PreviewSource, the model's path: plain values), fetches and
// decodes them, and hands the picture over by value in a queued call, in
// which the GUI thread puts it in place (TakePreview). The pictures are
// handed out as shared, unchangeable images: one a caller keeps stays whole
// when the element frees or replaces its own. The model is loaded, changed
// and freed only on the GUI thread (a worker fetches only its file), so its
// pointer stays good there until the GUI thread itself frees it. Every
// operation may still be called on any thread: the element keeps its parts
// under a lock of its own, which it never holds while it fetches or decodes
// and which no caller sees; the first result put in place wins. The base
// data is filled when the catalogue is read and is not changed by the
// loading, except the size, which a loaded model sets.
#include <QImage>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/TileTexture.h"

class TObject3D;
struct TPreparedModel;
class TTeksturyObiektu;
class TKolorystykiList;
class TElemBase;
class TTextureManager;

// No cupboard role: the value elements get when the catalogue has no
// cupboard type for them (cupboard codes are 0 and above).
inline constexpr int32_t kNoCupboardType = -1;

// Base data of one catalogue element.
class TElementDaneBazowe {
public:
    float SizeX = 0.0f;  // width, depth and height in mm; the model's own size once it is loaded
    float SizeY = 0.0f;
    float SizeZ = 0.0f;
    std::string ModelName;    // model file name without extension
    std::string PreviewName;  // preview picture file name
    std::filesystem::path ElementFolder;  // the catalogue's data folder, ending with "/"
    int32_t Id = -1;
    std::string Producer;
    std::string ProducerCode;
    std::string GroupId;      // group id as text; also names the group's preview archive
    std::string Name;
    std::string Description;
    std::string ColourDescription;
    std::string SyncCode;
    float Price = 0.0f;
    float InsertionHeight = 0.0f;  // never negative
    uint8_t BelowFloor = 0;        // the catalogue gave a negative insertion height
    int32_t OrderKind = 0;         // 0..4; 3 and 4 are set into walls
    int32_t KindCode = 0;          // 0 base cupboard, 8 with colour schemes, 11 frame, 15 companion
    int32_t DatabaseId = 0;
    // Role in the cupboard designer, from the catalogue's optional
    // "CupboardType" column; kNoCupboardType when it has none.
    int32_t CupboardType = kNoCupboardType;
    TElementShopData ShopData;
    std::string PreviewAddress;  // full address of the preview (cupboard elements)
    std::string ModelAddress;    // full address of the model; used instead of the catalogue path

    void SetSize(float x, float y, float z);
    // Stores the folder with a trailing "/" and the model name only when the
    // folder exists.
    void SetFolderAndModelName(const std::filesystem::path& folder, const std::string& modelName);
    // The same where the caller knows whether the folder is there.
    void SetFolderAndModelName(const std::filesystem::path& folder, const std::string& modelName, bool folderExists);
    void SetPreviewName(const std::string& name) { PreviewName = name; }

    // Local paths (empty when the name is not a usable file name) and the
    // catalogue-relative paths on the server.
    std::filesystem::path MakePreviewPath() const;    // folder/preview/<preview name>
    std::string MakePreviewRemotePath() const;        // "preview/" + preview name
    std::filesystem::path MakeModelPath() const;      // folder/3d/<model>.dwx
    std::filesystem::path MakePlanSymbolPath() const; // folder/2d/<model>.jpg
    std::string MakePlanSymbolRemotePath() const;     // "2d/" + <model>.jpg
    // folder/<model>.dwx, without a sub-folder (user objects keep their
    // layer-texture file beside it with ".xml").
    std::filesystem::path GetDwxFileName() const;
};

// One texture that a colour scheme puts on one layer of the model.
struct TSchemeLayerMaterial {
    int LayerIndex = -1;
    TTeksturaElementu* Texture = nullptr;
};

class TElementEx;

class TElement {
public:
    TElement();
    virtual ~TElement();
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    virtual bool LoadPlanSymbol();
    // Shrinks the picture to fit w x h, keeping its aspect ratio.
    virtual bool LoadPreview(int w, int h);
    // False when the model is there already or cannot be had.
    // Reads the model from the cache, fetching it first when it is not
    // there. On the GUI thread nothing is fetched: a missing model is asked
    // for on the download module's worker (EnsureModelFile) and false
    // returned; a later call, once it has arrived, reads it. A model being
    // read away from the GUI thread (EnsureModelFile) is not read again
    // here: false until it has come, then the element takes it.
    virtual bool LoadModel();
    // Whether the model can be had now: Ready (loaded, or its file is in the
    // cache and, on the GUI thread of a program with windows, small enough
    // to read at once: plain and of at most a megabyte), Coming (on the GUI
    // thread: asked for on the download module's worker,
    // CatalogueFetchLater, or its larger file being read and prepared on the
    // program's model queue, TModelPreparations; the fetched-later listeners
    // hear when it has come), Missing (elsewhere: LoadModel would fetch it)
    // or Unobtainable (no model file, its fetch failed, or it did not load). With
    // askAgain (a person asks for the model: a drag, or a project that
    // places the element is opened), a model whose earlier fetch failed and
    // whose file is still missing is asked for once more. `need`: what the
    // fetch is for (a drag's model is Asked, the room's Shown).
    enum class ModelState { Ready, Coming, Missing, Unobtainable };
    ModelState EnsureModelFile(bool askAgain = false, TFetchNeed need = TFetchNeed::Shown);
    // The model is asked for on the download module's worker or is being
    // read on the model queue, and has not come yet (neither arrived nor
    // failed); asks for nothing.
    bool ModelComing();
    virtual bool LoadModelFromFile(const std::filesystem::path& fileName);
    // Reads a layer-texture file ("LayerTextures" with "Layer" entries, an
    // optional "info" with a price); the textures are those of `database`.
    // False when the file cannot be read or its price is not an integer (the
    // price then stays; entries before it stay added).
    virtual bool LoadLayerTextures(const std::filesystem::path& fileName, const TElemBase* database);
    virtual TElementDaneBazowe* GetBaseData();
    // The preview as it is now, shared: null when there is none.
    virtual std::shared_ptr<const QImage> GetPreview();
    virtual void FreePictures(bool keepModel);
    // Loads the model first when there is none.
    virtual TObject3D* GetModel();
    virtual bool HasModel();
    // The placed element this is, or null for a catalogue element: cheaper
    // than a dynamic_cast where whole lists are checked on every change.
    virtual TElementEx* AsPlaced() { return nullptr; }

    std::filesystem::path GetPreviewPath();
    std::string GetPreviewRemotePath();
    std::filesystem::path GetModelPath();
    std::string GetModelRemotePath();
    // Loads a ".jpg", ".png" or ".bmp" file as the preview, shrunk to fit
    // w x h. A missing, unknown or undecodable file leaves the preview as it was.
    bool LoadPreviewPicture(const std::filesystem::path& file, int w, int h);
    // Fetches the preview from its own address and loads it at 80 x 80; always 0.
    int DownloadPreview();

    // Where the preview file is and how it is fetched when it is missing:
    // plain values, so that a worker fetches and decodes it without the
    // element. Catalogue: what LoadPreview does (the group's archive, the
    // preview's own file, the per-element folder); Address: what
    // DownloadPreview does (the preview's own address).
    struct PreviewSource {
        enum class Kind { Catalogue, Address } From = Kind::Catalogue;
        std::filesystem::path Local;  // empty: the element names no usable preview file
        std::string Group;            // the group's archive name, "" for none
        std::filesystem::path Variant;  // the per-element folder's preview
        std::string Remote, ById;       // catalogue paths of the preview
        std::string Address;            // the preview's own address
        bool FailedBefore = false;      // a fetch of it failed before: not asked for again
    };
    PreviewSource CataloguePreviewSource();
    PreviewSource AddressPreviewSource();
    // A preview fetched and decoded away from the element: the picture
    // (null when none could be had), and whether its fetch failed.
    struct PreviewDelivery {
        QImage Picture;
        bool FetchFailed = false;
    };
    // Fetches what is missing (not on the GUI thread of a program with
    // windows, which never waits for a transfer) and decodes the file, shrunk
    // to fit w x h. Any thread; touches no element.
    static PreviewDelivery FetchPreview(const PreviewSource& source, int w, int h);
    // Puts a delivered preview in place unless there is one already, and
    // notes a failed fetch.
    void TakePreview(const PreviewDelivery& delivery);
    // Decodes a preview file, shrunk to fit w x h; null when the file is
    // missing, of an unknown kind or undecodable. Any thread.
    static QImage DecodePreviewPicture(const std::filesystem::path& file, int w, int h);

    // The plan symbol as it is now, shared: null when there is none.
    std::shared_ptr<const QImage> GetPlanSymbol();
    TTeksturyObiektu* GetObjectTextures() { return objectTextures_.get(); }
    TKolorystykiList* GetColourSchemes() { return colourSchemes_.get(); }

    // The textures the colour scheme puts on the model's layers: each pair of
    // the scheme goes on the layers named by it (every layer for "" or "*").
    // Nothing when the scheme is unknown or the element has no model.
    static std::vector<TSchemeLayerMaterial> ColorSchemeLayers(TElement* e, int32_t schemeId,
                                                               const TElemBase* database);
    // Puts those textures on the layers through the 3D view's texture manager.
    static void ApplyColorScheme(TElement* e, int32_t schemeId, const TElemBase* database,
                                 TTextureManager* manager);

    std::string Name;
    // A download of that kind failed (not one that was cancelled); it is not
    // tried again.
    std::atomic<uint8_t> PreviewFailed{0};
    std::atomic<uint8_t> ModelFailed{0};
    std::atomic<uint8_t> PlanSymbolFailed{0};
    int32_t ColourSchemeId = -1;
    QUuid DatabaseGuid = QUuid::createUuid();  // the element database puts its own here
    uint8_t UserObject = 0;

protected:
    // The model made from a model file, turned and moved as the catalogue
    // shows it; null when the file does not load. Any thread.
    static std::unique_ptr<TObject3D> PrepareModel(const std::filesystem::path& file);
    // Where the model file is and, when it is missing, where to fetch it
    // from: plain values, so that a fetch on a worker needs no element.
    struct ModelSource {
        std::filesystem::path Local;
        bool Missing = false;
        std::string Address, Remote, ById;
    };
    ModelSource ModelFileSource();
    static bool FetchModelFile(const ModelSource& source);
    // Puts a prepared model in place unless one is there already.
    bool AssignModel(std::unique_ptr<TObject3D> model);
    // The cached model file read and prepared on the program's model queue;
    // false when there is no queue. GUI thread.
    bool BeginPreparingModel(const std::filesystem::path& file);
    // A model the queue has handed back put in place (one that did not load
    // marks the model failed); true when the element has its model now.
    // GUI thread.
    bool TakePreparedModel();

    std::unique_ptr<TElementDaneBazowe> baseData_;
    std::unique_ptr<TObject3D> model_;
    // The model on its way from the model queue, until it is taken (GUI
    // thread only).
    std::shared_ptr<TPreparedModel> preparing_;
    // Replaced whole, never changed in place: a caller's copy stays as it was.
    std::shared_ptr<const QImage> planSymbol_;
    std::shared_ptr<const QImage> preview_;
    std::unique_ptr<TTeksturyObiektu> objectTextures_;
    std::unique_ptr<TKolorystykiList> colourSchemes_;
    // Guards the three parts' pointers (and the size a model sets); held only
    // to read or swap them.
    mutable std::mutex lock_;
};

namespace tessavo::elements {

// The last part of a catalogue name (after "/", "\" or ":"), or "" when that
// is empty, "." or "..": the only form in which such a name reaches a cache path.
std::string SafeFileName(const std::string& name);

// True when the file exists, is a regular file, can be read and is not empty.
bool FileExistsNotEmpty(const std::filesystem::path& file);

// What one archive may unpack: an archive of a few hundred kilobytes can
// declare gigabytes.
struct TZipLimits {
    std::uint64_t maxEntryBytes = 256ull << 20;
    std::uint64_t maxTotalBytes = 1ull << 30;
    int maxEntries = 10000;
};

// Unpacks every file entry of a zip archive into folder under the entry's
// plain file name (entries that are folders or have no usable name are passed
// over; each file is written beside its target and renamed into place only
// after its CRC-32 and size have checked out). An entry larger than the entry
// limit, or one that would pass the total, is refused; the entries after the
// limit of entries are not looked at. The number of files written, -1 when
// the archive cannot be opened.
int ExtractZipFlat(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   const TZipLimits& limits = {});

// Whether a zip archive arrived whole: its central directory is there and
// lists as many entries as it declares, and every entry reads to its end with
// its CRC-32 and size as recorded (within the limits; nothing is written).
bool ZipArchiveIsWhole(const std::filesystem::path& archive, const TZipLimits& limits = {});

}  // namespace tessavo::elements
