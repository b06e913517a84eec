#pragma once
// The element database of the active catalogue: its elements, element groups,
// textures (or materials), the layer links that give the floor and the walls
// their default textures, and the colour schemes. Construction does all the
// work: it settles the local data folder, brings the database file up to date
// from the catalogue server and reads it, either as a dataset package (a file
// name containing ".db3") or as a tag-format database. Afterwards the
// database only answers lookups; nothing changes it.
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBaseRules.h"
#include "catalogue/ElementList.h"

class TElement;
class TTeksturaElementu;
class TTeksturyObiektu;
class TParametryBaz;
class FlatTextParser;
class TDataModule3;

// One element group.
class TTreeStruct {
public:
    int32_t Id = -1;
    int32_t ParentId = -1;
};

// One texture for one layer of an object that is not a catalogue element
// (the floor, the walls).
struct TLayersLink {
    int32_t ObjectId = -1;
    int32_t TextureId = -1;
    std::string LayerName;  // a layer, or a key such as "FLOOR" or "WALLS"
    bool Default = false;   // the layer's first texture
};

class TElemBase {
public:
    // Sets up the data folder below the cache folder, fetches and reads the
    // catalogue's database. Without a catalogue record the database stays
    // empty, with no data folder.
    explicit TElemBase(TParametryBaz* catalogue);
    ~TElemBase();
    TElemBase(const TElemBase&) = delete;
    TElemBase& operator=(const TElemBase&) = delete;

    // ---- reading (the constructor's work) ----

    // The number of elements read, or -1 when the database could not be had
    // (see ReadStatus).
    int ReadDatabase();
    enum class Status {
        NotRead,          // no catalogue record
        Read,             // read from a fresh or unchanged file
        ReadLocalCopy,    // the refresh failed, the earlier local copy was read
        DownloadFailed,   // no usable local copy and the download failed
        BadDatabase,      // the file could not be read as a database
    };
    Status ReadStatus() const { return status_; }
    // Why the database is empty (DownloadFailed, BadDatabase), or why the
    // fresh copy was not taken (ReadLocalCopy); single-byte text.
    const std::string& ErrorText() const { return error_; }

    // What ReadDatabase does when there is no database to read at all: ask
    // the application to end. By default QCoreApplication::quit() when an
    // application runs.
    static void SetTerminateRequest(std::function<void()> request);

    // The bounds of a tag-format element database, far beyond a catalogue's
    // size: its text (plain or inflated), and the rows of any one of its
    // tables (each row becomes an element, a texture or a link, and the start
    // waits for them all). A database past either is refused as unusable,
    // so that the start does not wait minutes for a file the server sent.
    static constexpr std::size_t kMaxTagDatabaseText = 16'000'000;
    static constexpr int kMaxTagDatabaseRows = 50'000;
    // Whether the parsed database keeps within kMaxTagDatabaseRows; why says
    // which table does not.
    static bool WithinRowBound(const FlatTextParser& db, std::string& why);

    // The message of a database file that cannot be opened.
    static constexpr const char* kOpenProblemMessage = "Wyst\xB9pi\xB3 problem podczas otwarcia bazy danych!";

    // Deletes everything inside the folder. Refused (false, nothing deleted)
    // unless the folder lies below the program's cache folder.
    static bool ClearFolder(const std::filesystem::path& folder);
    uint32_t GetDatabaseId() const { return DatabaseId; }
    bool IsDatabaseId(int32_t id) const { return DatabaseId != 0 && DatabaseId == static_cast<uint32_t>(id); }

    // Tag-format readers.
    void ReadGroups(FlatTextParser& db);
    void ReadElements(FlatTextParser& db);
    void ReadTextures(FlatTextParser& db);
    bool ReadLayerLinks(FlatTextParser& db);
    // After the elements: their colour schemes, when the database has them.
    void ReadColourSchemes(FlatTextParser& db);
    // Dataset readers.
    void ReadGroupsFromDataSets(TDataModule3& data);
    void ReadMaterials(TDataModule3& data);
    void ReadElementsFromDataSets(TDataModule3& data);

    // ---- lookups ----

    // The elements of a producer ("*": any) in the listed groups
    // (comma-separated ids; "*": all), sorted by name; null when none.
    std::unique_ptr<TElementLista> SelectElements(const std::string& producer, const std::string& groupIds) const;
    // The same within a price range (both ends included), in catalogue order.
    std::unique_ptr<TElementLista> SelectElementsInPriceRange(const std::string& producer,
                                                              const std::string& groupIds, float lowest,
                                                              float highest) const;
    TElement* FindElementById(int32_t id, bool searchSecondListFirst) const;
    // Name and code compared without regard to the case of ASCII letters.
    TElement* FindElementByNameAndSyncCode(const std::string& name, const std::string& syncCode) const;
    TTeksturaElementu* FindTextureById(int32_t id) const;
    // The whole texture path, exactly.
    TTeksturaElementu* FindTextureByPath(const std::string& path) const;
    // By file name, in the second texture list.
    TTeksturaElementu* FindTextureByFileName(const std::string& path) const;
    // By file name, in the texture list: where the entries of a user object's
    // layer-texture file are found when the second list has nothing.
    TTeksturaElementu* FindTextureByFileNameInTextures(const std::string& path) const;
    // Fill an empty container with the textures the layer links give the
    // floor ("FLOOR") or the wall zones ("WALLS", "WALLS0" .. "WALLS2").
    void GetTexturesForFloor(TTeksturyObiektu* container) const;
    void GetTexturesForWalls(TTeksturyObiektu* container) const;
    // A copy of the scheme (the last listed with that id); the empty scheme
    // when there is none.
    TKolorystyka GetColorScheme(int32_t id) const;
    // The pairs of LayerMaterialPairs whose scheme key is `key`, in list
    // order (SelectSchemePairs over it); none without the list.
    TParyWarstwaMaterialList SchemePairs(int32_t key) const;

    // The wall-zone keys a layer link's name files its texture under (empty
    // for other names).
    static const std::vector<std::string>& WallKeysFor(const std::string& layerLinkName);

    // ---- content ----

    std::unique_ptr<TElementsManagment> Elements;
    std::vector<std::unique_ptr<TTeksturaElementu>> Textures;
    std::vector<std::unique_ptr<TTeksturaElementu>> SecondTextures;  // nothing fills it
    std::vector<std::unique_ptr<TLayersLink>> LayerLinks;
    std::unique_ptr<TElementsManagment> SecondElements;  // nothing fills it
    // All colour schemes and all layer-material pairs of a dataset package,
    // or of a tag-format database that has the scheme tables; absent for
    // one without them.
    std::unique_ptr<TKolorystykiList> ColourSchemes;
    std::unique_ptr<TParyWarstwaMaterialList> LayerMaterialPairs;
    std::filesystem::path DataFolder;  // ends with "/"; empty without a catalogue
    uint32_t DatabaseId = 0;
    QUuid Guid;
    TParametryBaz* Catalogue = nullptr;  // not owned
    std::map<int32_t, TTeksturaElementu*> MaterialMap;  // not owning; an entry may be null
    // Group names with their group records, in reading order.
    std::vector<std::pair<std::string, std::unique_ptr<TTreeStruct>>> Groups;

private:
    // A new element carrying this database's GUID.
    TElement* NewElement() const;
    // The shared tail of both element readers: below-floor rule, description,
    // sizes, folder and names, database id; appends the element.
    void FinishElement(TElement* element, const tessavo::elements::ElementRowValues& row);

    Status status_ = Status::NotRead;
    std::string error_;
    std::optional<bool> dataFolderExists_;  // asked once per read

    // The finds by id, by name and code, by path and of schemes and their
    // pairs look items up here rather than walk the lists, so that reading
    // layers and schemes, or opening a project of many elements against a
    // large catalogue, does not cost the one count times the other. Each map
    // holds the position of the first item with its key (of schemes the
    // last, of layer-material pairs every one) and is made when first asked
    // after its list was read, added to, emptied or made anew. The lists are
    // filled with their keys set: a key changed where its item stands is
    // found once the list changes again (a position found is checked against
    // the list before it is answered).
    template <class Key>
    struct Lookup {
        const void* data = nullptr;
        std::size_t size = 0;
        bool made = false;
        std::unordered_map<Key, std::size_t> first;
    };
    struct Lookups {
        std::mutex lock;  // finds are asked from workers as well
        Lookup<int32_t> elementsById;
        Lookup<std::string> elementsByNameAndCode;
        Lookup<int32_t> texturesById;
        Lookup<std::string> texturesByPath;
        Lookup<int32_t> schemesById;  // the last of an id
        struct {
            const void* data = nullptr;
            std::size_t size = 0;
            bool made = false;
            std::unordered_map<int32_t, std::vector<std::size_t>> positions;
        } pairsByScheme;
    };
    std::unique_ptr<Lookups> lookups_ = std::make_unique<Lookups>();
    // Every map made again at its next find (a read is starting).
    void ForgetLookups();
};
