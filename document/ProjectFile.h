#pragma once
// The project file (".tvo"): one whole room project. Written by
// TObjectsManager::SaveProject, read by TObjectsManager::LoadProject
// (document/ObjectsManager.h); this header holds the format, its limits and
// errors, and the parts of a file as the reader hands them over.
//
//   string "TESSAVOPROJECT", string maker line, double saved at (days since
//   30 December 1899), uint32 version (105), int32 element database id,
//   float plan scale, float plan offset x, float plan offset y,
//   string "WALLS_DATA", the walls block (walls/WallsBlock.h),
//   string "ELEMS_DATA", int32 count, the element records (catalogue/ElementRecord.h),
//   then the optional sections, each known by its tag:
//     "FLOOR_TEXTURES": int32 count, per entry string layer, string texture,
//        int32 angle, int32 texture width, int32 texture height;
//     "REFLECTION_FACTOR": float;
//     "TILES_SECTION": int32 length of what follows, then
//        "TILESONTHEFLOOR": int32 count, per entry string layer, string tile,
//           int32 rotation, int32 grout width, int32 grout colour, float angle;
//        "TILESONTHEWALLS": int32 count, per wall int32 wall index, int32 zone
//           count (18), per zone string key, uint8 present, and when present
//           string tile, int32 rotation, int32 grout width, int32 grout colour;
//        "INSERTTILESONTHEWALLS": int32 count, per entry int32 wall index,
//           string zone key, int32 row, int32 column, string tile;
//     a thumbnail: string "THUMBNAIL", the JPEG bytes, the 9 bytes
//        "THUMBNAIL", int32 position of the JPEG's first byte (so the last
//        13 bytes of the file find it).
//
// Little-endian; strings are int32-length-prefixed Windows-1250 text; tags
// and the magic are compared ignoring the case of ASCII letters. Versions 101
// to 105 are read (102 added the walls' group ids, 103 the elements'
// synchronisation codes, 104 the wall textures' codes, 105 layer colours).
//
// Reading checks every count, length and offset against the bytes there are
// and against limits no room reaches, and reads the whole file before the
// document changes: a file that does not read changes nothing.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "catalogue/ElementRecord.h"
#include "document/ElementMeshPass.h"
#include "document/InWallPass.h"
#include "document/WallMeshPass.h"

class TModelEdit;
class TStream;
class TWalls;
class TWallsBlockHost;
enum class WallsBlockError;

inline constexpr const char* kProjectMagic = "TESSAVOPROJECT";
inline constexpr const char* kProjectMakerLine = "Tessavo room project";
inline constexpr std::uint32_t kProjectVersion = 105;

inline constexpr const char* kProjectWallsTag = "WALLS_DATA";
inline constexpr const char* kProjectElementsTag = "ELEMS_DATA";
inline constexpr const char* kProjectFloorTexturesTag = "FLOOR_TEXTURES";
inline constexpr const char* kProjectReflectionTag = "REFLECTION_FACTOR";
inline constexpr const char* kProjectTilesTag = "TILES_SECTION";
inline constexpr const char* kProjectFloorTilesTag = "TILESONTHEFLOOR";
inline constexpr const char* kProjectWallTilesTag = "TILESONTHEWALLS";
inline constexpr const char* kProjectInsertedTilesTag = "INSERTTILESONTHEWALLS";
inline constexpr const char* kProjectThumbnailTag = "THUMBNAIL";
// The thumbnail trailer: the 9 bytes of the tag and the int32 offset.
inline constexpr int kProjectThumbnailTrailer = 13;

// Limits of the reader, far beyond what a room has.
inline constexpr std::uint32_t kMaxProjectText = 64 * 1024;
// Every element placed builds integer footprint regions whose size follows
// the element's (a 10 m element turned by 45 degrees takes some 1.5 MB).
// The editor adds no element past kMaxProjectElements, so that whatever it
// makes can be saved and opened again; rooms of thousands of fittings stay
// within it.
inline constexpr std::int32_t kMaxProjectElements = 10'000;
inline constexpr float kMaxProjectElementSize = 10'000.0f;
inline constexpr std::int32_t kMaxProjectEntries = 100'000;  // each list of the optional sections
inline constexpr std::int32_t kMaxProjectZonesPerWall = 256;
inline constexpr std::int64_t kMaxProjectThumbnailBytes = 32LL * 1024 * 1024;
// An element further out than this (plan units, millimetres), or larger than
// kMaxProjectElementSize, has values no room has: it is not placed.
inline constexpr float kMaxProjectElementValue = 1'000'000.0f;
// Grout widths go into the size of a tile's texture picture; the tile
// dialog offers 0 to 6 mm.
inline constexpr std::int32_t kMaxProjectGroutWidth = 100;

// The floor mirror's reflection factor (TDocumentModel::ReflectionFactor):
// stepped by the main window's reflection keys within 0.84 to 1 and kept
// with the project. A new project starts from the default, and so does an
// opened one whose file has none.
inline constexpr float kDefaultReflectionFactor = 0.89f;
inline constexpr float kMinReflectionFactor = 0.84f;
inline constexpr float kMaxReflectionFactor = 1.0f;

enum class ProjectFileError {
    None,
    NullStream,          // -1
    NoData,              // -1: empty, or not even the magic's length
    WrongMagic,          // -2
    NewerVersion,        // -3
    OtherDatabase,       // -4
    NoWallsBlock,        // -5: "WALLS_DATA" missing
    NoElementsBlock,     // -5: "ELEMS_DATA" missing after the walls
    Truncated,           // -1 from here on: the file ends inside the header
    BadText,             // a text longer than the bytes there are or the limit
    BadPlan,             // plan scale not above 0, or plan values not finite
    BadWallsBlock,       // the walls block does not read (walls/WallsBlock.h says why)
    BadElements,         // the element records do not read
    TooManyElements,     // more element records than a project holds (kMaxProjectElements)
    BadFloorTextures,    // the floor textures' count or an entry does not fit
    BadReflectionFactor, // the factor is missing or not a finite number
    BadTilesSection,     // the tiles section's length, a count or an entry does not fit
};
const char* ProjectFileErrorText(ProjectFileError error);
// What TObjectsManager::LoadProject returns for the error (0 for None).
int ProjectFileResult(ProjectFileError error);

// The numbers of the program's texts (resources/Tlumaczenie.h) that the
// document shows about the limits above: the editor refusing a wall or an
// element past them, and a save refused because its bytes would not open.
inline constexpr int kTextTooManyWalls = 362;       // %1 the limit, %2 the walls the new one would make
inline constexpr int kTextTooManyElements = 363;    // %1 the limit
inline constexpr int kTextSaveWouldNotOpen = 364;   // leads the reasons below
inline constexpr int kTextSavedWallsPastLimit = 365;     // %1 walls, %2 the limit
inline constexpr int kTextSavedElementsPastLimit = 366;  // %1 elements, %2 the limit
inline constexpr int kTextSavedBandHeights = 367;        // %1 the highest band in metres
inline constexpr int kTextSavedDoesNotRead = 368;        // %1 the reader's own reason
// A file refused because its room has more walls than a project holds.
inline constexpr int kTextOpenedWallsPastLimit = 369;     // %1 the limit
// A file refused because a wall of it is not one the program draws.
inline constexpr int kTextOpenedWallNotDrawn = 410;
// A file refused because it holds more elements than a project holds.
inline constexpr int kTextOpenedElementsPastLimit = 467;  // %1 the limit

// ---- the parts of a file, as read ----

struct TProjectFileHeader {
    std::uint32_t Version = 0;
    std::int32_t DatabaseId = 0;
    float PlanScale = 1.0f;
    float PlanOffsetX = 0.0f;
    float PlanOffsetY = 0.0f;
};

struct TProjectFloorTexture {
    std::string LayerName;
    std::string TextureName;
    std::int32_t Angle = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// A tile laid on a floor layer or a wall zone, and its texture's key.
struct TProjectLaidTile {
    std::int32_t WallIndex = 0;  // wall zones only
    std::string LayerName;       // the floor layer or the zone key
    std::string TileName;
    std::int32_t Rotation = 0;
    std::int32_t GroutWidth = 0;
    std::int32_t GroutColour = 0xFFFFFF;
    float Angle = 0.0f;  // floor layers only: the polygon's tile angle
};

struct TProjectInsertedTile {
    std::int32_t WallIndex = 0;
    std::string ZoneKey;
    std::int32_t Row = 0;
    std::int32_t Column = 0;
    std::string TileName;
};

// What follows the walls tag.
struct TProjectFileBody {
    TProjectFileBody();
    ~TProjectFileBody();
    TProjectFileBody(TProjectFileBody&&) noexcept;
    TProjectFileBody& operator=(TProjectFileBody&&) noexcept;

    std::unique_ptr<TWalls> Walls;
    std::vector<TElementRecord> Elements;
    std::optional<std::vector<TProjectFloorTexture>> FloorTextures;
    std::optional<float> ReflectionFactor;
    bool HasTilesSection = false;
    std::vector<TProjectLaidTile> FloorTiles;
    std::vector<TProjectLaidTile> WallTiles;
    std::vector<TProjectInsertedTile> InsertedTiles;
};

// Reads the header from the stream's start. NewerVersion comes right after
// the version; the rest of the header is read only for versions the reader
// knows. Plan values missing at the end of the stream keep their defaults.
ProjectFileError ReadProjectHeader(TStream& stream, TProjectFileHeader& out);
// Reads from right after the header: the walls tag and block (into new
// walls of their own, the host giving the zone keys and texture look-ups),
// the elements and the optional sections. The tiles section's parts are read
// only when readTiles is set (a tile catalogue is loaded); otherwise it is
// skipped by its length. wallsError tells why a walls block did not read.
ProjectFileError ReadProjectBody(TStream& stream, std::uint32_t version, TWallsBlockHost* host, bool readTiles,
                                 TProjectFileBody& out, WallsBlockError* wallsError = nullptr);

// ---- reading on a worker ----

class TElemBase;
class TElement;

// What reading a project takes from the document, taken on the GUI thread
// before a worker reads (TObjectsManager::ProjectReadContext). The worker
// only looks things up in the element database; nothing may change it until
// the read has ended.
struct TProjectReadContext {
    const TElemBase* Database = nullptr;
    bool AcceptDatabaseMismatch = false;
    bool ReadTiles = false;  // a tile catalogue is loaded: the tiles section is read
};

// A project file read and checked whole, not yet applied: plain values and
// the catalogue elements its records name, no GL, no widgets
// (TObjectsManager::ParseProject on any thread, ApplyProject on the GUI
// thread).
struct TProjectFileRead {
    ProjectFileError Error = ProjectFileError::None;
    std::string Detail;  // a further reason (the walls block's)
    WallsBlockError WallsError{};  // why the walls block did not read
    TProjectFileHeader Header;
    TProjectFileBody Body;
    std::vector<TElement*> Found;  // per record its catalogue element; null: none
    bool TilesRead = false;
};

// ---- putting a read project into the document ----

class TObjectsManager;

// TObjectsManager::ApplyProject in steps, so that a large project goes in
// while the window goes on between them (the open command runs one step per
// turn of the event loop, behind the wait window):
//
//     TProjectApply apply(document, std::move(read));
//     while (!apply.Step(std::chrono::steady_clock::now() + slice)) { /* the window goes on */ }
//     int result = apply.Result();   // what ApplyProject gives
//
// A step stops once `until` has passed, after at least one piece of work, so
// that steps one after the other always get through. The steps are those of
// ApplyProject: the old project goes (its elements a few hundred at a time,
// with their meshes) and the file's walls come; the elements are placed and
// their footprints measured (for the floor area shown at the end); floor
// textures, the mirror's factor and the tiles to lay again are taken; the
// scene is rebuilt (its element meshes a few at a time, then its walls'
// with their decorative tiles); what could not be laid again is counted.
// The observers of the model hear of it once, when it is done
// (TModelChange::ProjectData), so that none of them acts on the half-way
// project. Between two steps the document is half-way: the old
// project partly gone, or gone and the new one partly there, its meshes made
// without their drawing order. Until Done() nothing may draw the view,
// change the document or rebuild its scene. Unlike ApplyProject the losses
// are only traced, not told: the caller tells them once the project is in
// place (LastProjectLoad()). Dropped before Done() it leaves the half-way
// project, ends the scene's rebuild and tells. GUI thread only; the document
// must outlive it.
class TProjectApply {
public:
    TProjectApply(TObjectsManager& document, TProjectFileRead read);
    ~TProjectApply();
    TProjectApply(const TProjectApply&) = delete;
    TProjectApply& operator=(const TProjectApply&) = delete;

    // True once the whole project is in.
    bool Step(std::chrono::steady_clock::time_point until);
    bool Done() const { return phase_ == Phase::Done; }
    // The elements placed, or the negative code of the file's error; valid once Done().
    int Result() const { return result_; }
    // How many steps it took so far.
    int Steps() const { return steps_; }

private:
    enum class Phase {
        Begin,
        OldElements,
        Elements,
        Footprints,
        Tiles,
        SceneBegin,
        ElementMeshes,
        WallMeshes,
        SceneEnd,
        Counting,
        InWalls,
        Done
    };
    void Begin();
    void TakeWalls();
    bool PlaceElements(std::chrono::steady_clock::time_point until);
    bool MeasureFootprints(std::chrono::steady_clock::time_point until);
    bool TakeTiles(std::chrono::steady_clock::time_point until);
    void CountWhatWasNotLaid();
    void EndScene();
    void Lap(const char* what);

    TObjectsManager& doc_;
    TProjectFileRead read_;
    Phase phase_ = Phase::Begin;
    int result_ = 0;
    int steps_ = 0;
    std::size_t next_ = 0;          // the next element record to place, then element to measure
    std::map<std::array<int, 8>, int> sampledAreas_;  // by footprint outline (MeasureFootprints)
    bool batch_ = false;            // the renderer's object batch is open
    bool rebuilding_ = false;       // the scene's rebuild has begun and not ended
    TElementMeshPass meshPass_;     // where the element meshes stand between steps
    TWallMeshPass wallPass_;        // and the walls' meshes
    TInWallPass inWalls_;           // and the doors and windows assigned to walls
    bool outermost_ = false;        // and is the outermost one
    // The open as one edit of the model (TModelChange::ProjectData): what
    // the steps change is told once, at the end.
    std::unique_ptr<TModelEdit> edit_;
    std::chrono::steady_clock::time_point lap_;
    // What was put into the used-tiles list, to count what the rebuild did not lay.
    struct Kept {
        int wall;  // or floor polygon
        std::string layer;
        std::int32_t row = -1, column = -1;
    };
    std::vector<Kept> keptFloor_, keptWalls_, keptInserts_;
    // Where taking the file's floor textures and tiles stands between steps.
    struct TilesPass {
        enum class Stage { Begin, FloorTextures, FloorTiles, WallTiles, Inserts, Done };
        Stage stage = Stage::Begin;
        std::size_t next = 0;
        bool tilesLoaded = false;  // the tile catalogue, as it was when the tiles began
    };
    TilesPass tilesPass_;
    std::set<const TElement*> askedModels_;  // whose models were asked for again
};

// ---- what a read gave ----

// The outcome of the last TObjectsManager::LoadProject: why a file was
// refused, or what of an accepted file could not be put back.
struct TProjectLoadReport {
    ProjectFileError Error = ProjectFileError::None;
    std::string Detail;           // a further reason (the walls block's, the element records')
    WallsBlockError WallsError{};  // why the walls block did not read (None when it did)
    std::int32_t StoredElements = 0;
    std::int32_t PlacedElements = 0;
    std::int32_t ElementsNotInCatalogue = 0;
    std::int32_t ElementsWithBadValues = 0;  // not finite, too far out or too large
    std::int32_t FloorTilesDropped = 0;      // no such floor polygon, tile or usable key
    std::int32_t WallTilesDropped = 0;       // no such wall, zone, tile or usable key
    std::int32_t InsertedTilesDropped = 0;   // no such wall, tiled zone or tile, or no such cell
    std::int32_t FloorTilesNotLaid = 0;      // kept, yet not on the floor after the rebuild
    std::int32_t WallTilesNotLaid = 0;
    std::int32_t InsertedTilesNotLaid = 0;

    // The reason, in the program's texts, to tell a person why the file did
    // not open, where it is more than "the file is corrupted"; empty otherwise.
    QString RefusalText() const;

    bool LostSomething() const;
    // One English sentence per loss, for the message to the user; empty when
    // nothing was lost.
    std::string LossText() const;
};
