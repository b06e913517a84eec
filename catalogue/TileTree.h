#pragma once
// The tile catalogue in memory: a root, producers under it, their collections
// (possibly nested) below them, and on every node the tiles of that collection.
//
// Text fields hold single-byte Windows-1250 text as it came from the catalogue.
// The picture and texture operations of TTile (LoadPictureBitmap, BuildBitmaps,
// GetThumbnailBitmap, GetTextureBitmap, GetTexture) are declared here and defined
// with the picture and texture code (catalogue/TilePicture.cpp,
// catalogue/TileTexture.cpp).
#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class TTileTexture;
class TTextureManager;
struct TTileTextureParameters;
class TTileTreeNode;

// Key of one rendered texture variant of a tile: tile angle in degrees, grout
// width, grout colour; ordered by the first value, then the second, then the third.
struct KluczDoTekstur {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    auto operator<=>(const KluczDoTekstur&) const = default;
};

// The key of a tile's texture laid at `angle` (whole degrees toward zero; 0
// for NaN, the int32 limits beyond them) with the grout recorded for its
// surface, or 2 mm of white where none is recorded.
KluczDoTekstur TileTextureKey(float angle, const TTileTextureParameters* recorded);

// The local path of a tile's picture, kept as its text: a catalogue holds
// many thousands of tiles, and a std::filesystem::path keeps every component
// of its path apart. It converts to a path wherever one is needed.
class TTilePicturePath {
public:
    TTilePicturePath() = default;
    explicit TTilePicturePath(std::string native) : text_(std::move(native)) {}
    explicit TTilePicturePath(const std::filesystem::path& path) : text_(path.native()) {}
    TTilePicturePath& operator=(const std::filesystem::path& path) {
        text_ = path.native();
        return *this;
    }

    operator std::filesystem::path() const { return std::filesystem::path(text_); }
    std::filesystem::path Path() const { return std::filesystem::path(text_); }
    const std::string& native() const { return text_; }
    std::string string() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool has_parent_path() const { return Path().has_parent_path(); }
    std::filesystem::path parent_path() const { return Path().parent_path(); }
    std::filesystem::path filename() const { return Path().filename(); }

private:
    std::string text_;
};

// One catalogue tile. Made only by TTileTreeNode::AddTile and owned by its node;
// pointers to it stay valid as long as the tree lives.
class TTile {
public:
    ~TTile();
    TTile(const TTile&) = delete;
    TTile& operator=(const TTile&) = delete;

    void SetPicturePath(const std::filesystem::path& path) { picturePath = path; }
    void SetPicturePath(TTilePicturePath path) { picturePath = std::move(path); }
    void SetRemoteSource(const std::string& host, const std::string& folder) {
        remoteHost = host;
        remoteFolder = folder;
    }
    // The collection node that holds the tile (null only for a detached tile).
    TTileTreeNode* GetNode() const { return parent; }

    // Picture operations (defined with the picture code).
    std::unique_ptr<QImage> LoadPictureBitmap();
    bool BuildBitmaps(int32_t mode);
    QImage* GetThumbnailBitmap();
    QImage* GetTextureBitmap();
    // The tile's texture for the key (parameters' angle, second, third), made on
    // first use and kept in `textures` (defined with the texture code).
    TTileTexture* GetTexture(TTextureManager* manager, const TTileTextureParameters& parameters,
                             int32_t second, int32_t third);
    // The texture for TileTextureKey(angle, recorded).
    TTileTexture* GetTextureAt(TTextureManager* manager, float angle, const TTileTextureParameters* recorded);
    // The textures asked for through the manager (a view's: the room of the
    // document it draws) go, on every tile, with their keys, unless another
    // view asked for them too (or one was asked for without a view: such a
    // one is kept). A room that goes gives back what it showed this way; it
    // keeps no texture pointer past its own end. The tiles' decoded pictures
    // and their uploads stay until TTextureManager::GiveBackTilePictures, so
    // that the next room takes up those of the tiles it shows again. GUI
    // thread; null does nothing.
    static void ReleaseTextures(const TTextureManager* manager);
    // How many textures all tiles hold together.
    static int TexturesHeld();

    // The members that own memory first, the plain numbers packed after them:
    // a catalogue holds many thousands of tiles.
    std::unique_ptr<QImage> thumbnailBitmap;
    std::unique_ptr<QImage> textureBitmap;
    TTilePicturePath picturePath;
    std::string remoteHost;
    std::string remoteFolder;
    TTileTreeNode* parent = nullptr;
    // shared_ptr so that this header needs no complete TTileTexture; the tile is
    // the only holder, so the textures die with it (or go with the rooms that
    // asked for them, ReleaseTextures).
    std::map<KluczDoTekstur, std::shared_ptr<TTileTexture>> textures;
    std::string name;
    int32_t thumbnailWidth = 80;
    int32_t thumbnailHeight = 80;
    int32_t textureWidth = 256;
    int32_t textureHeight = 256;
    float aspectRatio = 1.0f;
    int32_t countingMethod = 0;  // 0 per square metre, anything else per piece
    int32_t width = 0;   // mm
    int32_t height = 0;  // mm
    int32_t id = 0;
    float price = 0.0f;  // net price of one counting unit
    int32_t type = 0;    // 1 floor, 2 wall, 3 decorative, anything else universal
    bool failed = false;

private:
    friend class TTileTreeNode;
    explicit TTile(TTileTreeNode* owner);
};

struct TTileTreeNodeData {
    std::string producer;
    std::string name;
    int32_t id = -1;
};

class TTileTreeNode {
public:
    TTileTreeNode() = default;
    ~TTileTreeNode();
    TTileTreeNode(const TTileTreeNode&) = delete;
    TTileTreeNode& operator=(const TTileTreeNode&) = delete;

    TTileTreeNode* AddChild();
    TTileTreeNode* AddChildWithId(int32_t id);
    TTile* AddTile();

    int TileCount() const { return static_cast<int>(tiles_.size()); }
    bool HasTiles() const { return !tiles_.empty(); }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    bool HasChildren() const { return !children_.empty(); }

    // null gives the first; null after the last, without items, or when
    // `previous` is not in the list.
    TTile* NextTile(const TTile* previous) const;
    TTileTreeNode* NextChild(const TTileTreeNode* previous) const;

    TTileTreeNodeData* GetData() { return &data_; }
    const TTileTreeNodeData* GetData() const { return &data_; }
    TTileTreeNode* GetParent() const { return parent_; }
    int32_t NodeId() const { return nodeId_; }

    // Direct access for readers that walk the whole tree.
    const std::vector<std::unique_ptr<TTile>>& Tiles() const { return tiles_; }
    const std::vector<std::unique_ptr<TTileTreeNode>>& Children() const { return children_; }

    void SortTiles();
    // The first 16 bytes of a name, ASCII letters folded, as two big-endian
    // numbers: most name comparisons end there.
    struct NameKey {
        uint64_t high = 0, low = 0;
    };
    static NameKey MakeNameKey(std::string_view name);
    // The same sort with keys[i] == MakeNameKey(name of tile i) computed by the
    // caller while the tiles were made, so that the sort need not visit every
    // tile again. Keys of another length or order are ignored (plain SortTiles).
    void SortTiles(std::vector<NameKey> keys);
    // True when the node holds no tile and no child after its empty children
    // were removed.
    bool PruneEmpty();

private:
    friend class TTileTree;
    std::vector<std::unique_ptr<TTile>> tiles_;
    std::vector<std::unique_ptr<TTileTreeNode>> children_;
    TTileTreeNode* parent_ = nullptr;
    TTileTreeNodeData data_;
    int32_t nodeId_ = -1;
};

// Node comparator: Less(a, b) is true when a goes before b.
class TCompareBy {
public:
    virtual ~TCompareBy() = default;
    virtual bool Less(const TTileTreeNode* a, const TTileTreeNode* b) const = 0;
};

// By the names of the nodes' data, ASCII letters folded.
class TCompareByNameAsc : public TCompareBy {
public:
    bool Less(const TTileTreeNode* a, const TTileTreeNode* b) const override;
};

// The tiles of one tree by their names, for look-ups that would otherwise
// walk the whole catalogue. Made from a tree whose nodes and tiles no longer
// change; it holds pointers into that tree and is made again whenever the
// tree is. Names compare with ASCII letters folded. A look-up reads the
// tiles of its name only (those of other collections too, when one is
// asked for), so it costs what the catalogue repeats of that name, and the
// index a few bytes a tile.
class TTileIndex {
public:
    TTileIndex() = default;
    explicit TTileIndex(const TTileTreeNode& root);

    // The first tile, in the tree's depth-first order (a node before its
    // children, each node's tiles in their order), whose name is `tile`, held
    // by a node named `collection` of the producer `producer`; an empty
    // collection or producer matches any. Null when there is none.
    TTile* Find(std::string_view tile, std::string_view collection, std::string_view producer) const;
    size_t Size() const { return tiles_.size(); }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    std::vector<TTile*> tiles_;      // in the tree's order
    std::vector<uint32_t> next_;     // the next tile of the same name in that order, or kNone
    // Open addressing: the first tile of each name, and its name's hash.
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> slotHashes_;
};

class TTileTree {
public:
    using TraverseCallback = void (*)(void* context, TTileTreeNode* node, void* data);

    TTileTree() = default;
    ~TTileTree() = default;
    TTileTree(const TTileTree&) = delete;
    TTileTree& operator=(const TTileTree&) = delete;

    TTileTreeNode* GetRoot();
    // Depth first, a node before its children, children in list order.
    void Traverse(TraverseCallback callback, void* context, void* data, TTileTreeNode* start = nullptr);
    void SortChildren(const TCompareBy& comparator, TTileTreeNode* start = nullptr);
    // Removes the subtrees that hold no tile; the start node itself stays.
    void Prune(TTileTreeNode* start = nullptr);

private:
    static void SortSubtree(const TCompareBy& comparator, TTileTreeNode* node);
    std::unique_ptr<TTileTreeNode> root_;
};
