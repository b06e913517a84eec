#pragma once
// TCommandServices: what the commands ask of the document besides changing
// the room: the element catalogue's queries, the element list and the
// selection, what a person points at (by identity, document/SurfaceRef.h),
// the cupboards' relations, the project file, the report data and the
// colour schemes. The document (TObjectsManager) implements it; a command
// holds this beside the edits it makes (document/ModelEdits.h) or what it
// shows (document/SceneFollower.h).
//
// GUI thread only.

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/CupboardHooks.h"
#include "document/SurfaceRef.h"

class ColorScheme;
class QImage;
class TElemBase;
class TElement;
class TElementEx;
class TElementLista;
class TObject3D;
class TObject3DLayer;
class TObjectsManager;
class TPlacement;
class TStream;
class TTile;
class TTileTexture;
class TTreeStruct;
class TWallSegment;
struct TProjectFileRead;
struct TProjectLoadReport;
struct TProjectReadContext;
struct TTileAndTextureParameters;

// The hint of an element's layer that has no tile layout while another of
// its layers shows a floor zone's tiles.
inline constexpr int kTextLayoutOnZoneLayer = 473;

// The element categories: name and the database's group record (not owned).
using TCategoryList = std::vector<std::pair<std::string, TTreeStruct*>>;

// One row of the textures report.
struct TTexturesReport {
    TObject3DLayer* layer = nullptr;  // not owned
    std::int32_t textureId = 0;
    std::string textureName;
    std::int32_t kind = 0;  // 0 floor layer, 1 wall zone
    double area = 0.0;      // square metres
    std::string syncCode;
};

class TCommandServices {
public:

    // ---- The element catalogue ----
    virtual TElemBase* GetElementDatabase() const = 0;
    // Null without an element database or when nothing matches.
    virtual std::unique_ptr<TElementLista> FindElements(const std::string& producer, const std::string& groupIds) = 0;
    virtual std::unique_ptr<TElementLista> FindElementsInPriceRange(const std::string& producer,
                                                            const std::string& groupIds,
                                                            float minPrice, float maxPrice) = 0;
    // The categories, ordered by the active catalogue's category order first,
    // then by name. The list is rebuilt by every call (read it before the next).
    virtual TCategoryList* GetCategoryList(bool ordered) = 0;
    // Frees the pictures and models of catalogue elements the scene does not show.
    virtual void ReleaseUnusedCatalogueModels() = 0;

    // ---- The element list, the selection and the element dragged in ----
    virtual TElementLista* GetCurrentElementList() = 0;
    // The element of a catalogue drag, following the mouse (CreateTemporaryElement); null otherwise.
    virtual TElementEx* DraggedElement() const = 0;
    virtual TElementEx* GetSelectedElement() = 0;
    virtual TWallSegment* GetSelectedWall() = 0;
    virtual void DeselectAll() = 0;
    virtual void SetSelected(TElementEx* element) = 0;
    // The designer's scene mode with a designer: the current list and scene are its.
    virtual bool InCupboardMode() const = 0;

    // ---- What a person points at, by identity (document/SurfaceRef.h) ----
    // The commands name surfaces this way and never hold a mesh or a picking
    // id: the mesh is found again when an operation runs.
    // The surface under view pixel (x, y) as the colour pick finds it;
    // nothing without a renderer or when the point hits nothing.
    virtual TSurfaceRef PickSurface(int x, int y) = 0;
    // The view's selection as a surface; nothing when nothing is selected.
    virtual TSurfaceRef SelectedSurface() = 0;
    // The document's name for a placed element (of either list, or the one
    // being dragged in): given the first time it is asked and never given to
    // another element while the program runs, so a name kept past the
    // element's end names nothing, whatever stands at its address since.
    // 0 for null.
    virtual TElementId ElementId(TElementEx* element) = 0;
    // The element of the current list of that name; null when there is none.
    virtual TElementEx* ElementWithId(TElementId id) = 0;
    // The element the surface names; null for a surface of no element, or
    // an element the current list no longer has.
    virtual TElementEx* ElementOfSurface(const TSurfaceRef& surface) = 0;
    // The tile laid on the surface's layer, or, with no layer, on its zone
    // named zoneName; a decorative tile without a record gives its own.
    // Null when none (or the surface is not there).
    virtual TTile* TileOfSurface(const TSurfaceRef& surface, const std::string& zoneName) = 0;
    // What the layer register holds for the surface's layer (its tile and
    // texture parameters); null when nothing, or the layer is not there.
    virtual TTileAndTextureParameters* SurfaceTileRecord(const TSurfaceRef& layer) = 0;
    // The angle the floor keeps for the polygon of the layer's index (the
    // layout window shows it for a floor zone); 0 without a layer or walls.
    virtual float SurfaceFloorTileAngle(const TSurfaceRef& layer) = 0;
    // The floor zone whose tile layout the surface shows: a floor zone's own
    // layer, or the zone an element's layer is named after while both show
    // the same tile (the element's record keeps the tile's name only, so its
    // layout is the zone's). Nothing (no layer) for any other surface.
    virtual TSurfaceRef LayoutZoneOf(const TSurfaceRef& surface) = 0;
    // An element's layer without a layout of its own (LayoutZoneOf gives
    // none) while another layer of the same element shows a floor zone's
    // tiles (a tray's rim beside its floor): the layout is that layer's, and
    // the hint line says so (kTextLayoutOnZoneLayer). Known from the
    // element's looks, so also while its model has not come.
    virtual bool LayoutOnAnotherLayer(const TSurfaceRef& surface) = 0;
    virtual void GetWallBands(TWallSegment* wall, int* bottom, int* decor, int* top, int* height,
                      int* angle0, int* angle1, int* angle2) = 0;

    // ---- Cupboard relations ----
    virtual TRelatedElements GetRelatedElements(TElementEx* element) = 0;
    bool HasRelatedElements(TElementEx* element);
    virtual bool IsRelatedToBaseCupboard(TElementEx* element) = 0;
    virtual TElementEx* GetRelatedOwner(TElementEx* element) = 0;

    // ---- The project file ----
    // Whether a project of another element database opens anyway (an
    // option of the next open, no part of the project).
    virtual void SetAcceptDatabaseMismatch(bool value) = 0;
    // The save command's part: the scene built when it is not, a picture of
    // the view as thumbnail (unless `thumbnail` is set), SaveProject into
    // memory, the bytes read back as opening would read them, then written
    // beside the file and renamed over it: a save that fails anywhere, or
    // whose bytes would not open, leaves the old file as it was.
    virtual bool SaveProjectToFile(const std::filesystem::path& file) = 0;
    // Why the last SaveProjectToFile refused a project its reader would
    // refuse, in the program's texts; empty when it did not (a write that
    // failed has no reason here).
    virtual const QString& LastSaveRefusal() const = 0;
    // Reads a project. The whole file is read and checked first; one that
    // does not read leaves the document as it was and gives -1 (no data or
    // damaged), -2 (not a project file), -3 (newer version), -4 (another
    // element database, unless acceptDatabaseMismatch) or -5 (no walls or no
    // element list). Otherwise the project replaces the document's, the
    // scene is rebuilt, and the result is the number of elements placed;
    // what could not be put back (elements the catalogue lacks, tiles that
    // fit no wall, zone or cell) is counted in LastProjectLoad() and told to
    // the user through the host.
    virtual int LoadProject(TStream* stream) = 0;
    // LoadProject in two steps, so that the reading can run on a worker
    // while the window goes on: the context on the GUI thread, ParseProject
    // (reads and checks the whole stream, changes nothing; any thread, while
    // the GUI thread leaves the element database be), then ApplyProject on
    // the GUI thread, which gives what LoadProject gives. A read that
    // failed leaves the document as it was. TProjectApply (ProjectFile.h)
    // does what ApplyProject does in steps, and tells nobody of the losses.
    virtual TProjectReadContext ProjectReadContext() const = 0;
    static TProjectFileRead ParseProject(TStream& stream, const TProjectReadContext& context);
    virtual int ApplyProject(TProjectFileRead read) = 0;
    virtual const TProjectLoadReport& LastProjectLoad() const = 0;
    // The thumbnail of a project stream, a new picture owned by the caller;
    // null when there is none. The stream's position is kept.
    static std::unique_ptr<QImage> ReadProjectThumbnail(TStream* stream);

    // ---- Report data ----
    // Refills the program-wide tile report (document/TileReport.h): one entry
    // per tiled floor zone (without the zones inside it; none of 0.001 m2 or
    // less), per tiled wall zone and per inserted tile, merged per tile. A
    // zone's tiles are counted without the cells its inserts took; a tile
    // sold by the piece on a wall zone with a grid counts the grid's cells.
    virtual void MakeTilesReport() = 0;
    // The textured floor zones (kind 0) and wall zones (kind 1) above
    // 0.01 m2, merged by texture id and kind, floor rows first.
    virtual std::vector<TTexturesReport> MakeTexturesReport() = 0;
    // Square metres of floor; with subtract, less the placed elements'
    // footprints (never below 0: overlapping footprints are each taken whole),
    // each sampled on a grid of kFootprintSamplingStep plan units.
    virtual double GetFreeFloorArea(bool subtract) = 0;

    // ---- Colour schemes ----
    // Loads the schemes of the element database's catalogue on a worker,
    // behind the status window; they replace the held ones on the GUI thread
    // when the whole load is done, with one message for whatever failed.
    // Nothing is fetched while that catalogue's schemes are held or loading.
    // False when the database names no catalogue server.
    virtual bool DownloadColorSchemesWithProgress() = 0;
    virtual bool ColorSchemesLoading() const = 0;
    virtual int ColorSchemeCount() const = 0;
    virtual ColorScheme* GetColorScheme(int index) const = 0;
    // Asks for the pictures of the held schemes' materials that are not in
    // the cache, without making textures of them (on the download module's
    // worker): a scheme applied later finds its pictures there. Nothing
    // without a renderer.
    virtual void FetchColorSchemePictures() = 0;

    // ---- The element database and user models ----
    // Takes an element database that is already read (tests, the start-up).
    virtual void SetElementDatabase(std::unique_ptr<TElemBase> database) = 0;
    virtual void PrepareUserObjectModel(TElement* catalogueElement, const std::string& modelFile) = 0;

    // ---- Placement, and the element of a catalogue drag ----
    // Picking, dragging, snapping and collisions over the room and the scene.
    virtual TPlacement& Placement() = 0;
    virtual const TPlacement& Placement() const = 0;
    // The element that follows a catalogue drag: made from the catalogue
    // element, with its mesh, in no list (DeleteTemporaryElement ends it).
    // However it ends, the walls it was set into are made again without it.
    virtual void CreateTemporaryElement(TElement* catalogueElement) = 0;
    // The pointer took the element of a catalogue drag off the view: a wall
    // it was set into is made again without its opening (the drag goes on).
    virtual void TakeDraggedElementOutOfWalls() = 0;
    virtual void DeleteTemporaryElement() = 0;
    virtual void RemoveElementFromWalls(TElementEx* element) = 0;
    // A placed element follows the mouse (the view's drag of the selected
    // element), from its first move to the release. Meanwhile, and during a
    // catalogue drag, the openings of the element are a state its way passes
    // through: an inserted tile they cover is set aside, not deleted, and
    // shows again when the element moves on. Once the element has its place
    // (the release, the drop or the drag's end), what an opening covers then
    // is taken away, as the walls' rebuild always does.
    virtual void SetElementMovedByHand(bool moving) = 0;

    // ---- Tiles laid, as the reports and the plan tools read them ----
    virtual TTileTexture* GetLayerTileTexture(TObject3D* mesh, TObject3DLayer* layer,
                                              TTileAndTextureParameters** record, bool wantTexture,
                                              TTile* tile) = 0;
    virtual TTileAndTextureParameters* GetFloorLayerTile(int index) = 0;
    virtual int GetFloorTileKind() = 0;

private:
    // Only the document derives from it. A function of the face's own (one
    // declared here without "virtual") has its body in the document's file
    // of its concern and works on the document through this, which reaches
    // the document's private parts.
    friend class TObjectsManager;
    TCommandServices() = default;
    ~TCommandServices() = default;
    TObjectsManager& Document();
};
