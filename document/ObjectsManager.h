#pragma once
// TObjectsManager: the project document, which every command of the tools
// and the main window goes through. It is made of three parts, each with its
// state behind functions:
//   Model()      the project: walls, elements, settings, the modified flag
//                (document/DocumentModel.h; no GL, no widgets)
//   Scene()      the renderer of the 3D view, the view state it draws from,
//                the floor's and ceiling's meshes (document/DocumentScene.h)
//   Placement()  picking, dragging, snapping and collisions
//                (document/Placement.h)
// and joins them: it builds the scene from the model, changes the room and
// then the scene, reads and writes the project file, and holds the element
// database's queries, the downloaded colour schemes and the cupboard
// designer. No widgets: the main window is reached through TDocumentHost,
// the cupboard designer through TDocumentCupboardHooks.
//
// One class, many files, one concern each:
//   ObjectsManager.cpp            lifetime, clearing, catalogue queries, adding,
//                                 deleting, selecting, raising and turning
//                                 elements, plan/world
//   SceneRebuild.cpp              scene rebuild, floor area, room centre, the
//                                 selection kept through a rebuild
//   ArrivedFiles.cpp              catalogue files that came later
//   WallZones.cpp                 wall zone keys and textures, floor textures
//   ElementMaterials.cpp          element materials and meshes
//   ViewQueries.cpp               queries for the views, free camera position
//   SurfaceRefs.cpp               what a person points at, by identity (SurfaceRef.h)
//   CupboardRelations.cpp         relation operations (forward to the designer)
//   Placement.cpp                 the dragged element (and TPlacement's picking
//                                 and dragging)
//   Collisions.cpp                in-wall elements (and TPlacement's collisions)
//   CupboardPlacement.cpp         duplicate cupboards (and TPlacement's rules
//                                 of the designer)
//   ObjectsManagerTiles.cpp       tile layers on walls, inserted tiles
//   TileLaying.cpp                laying a tile on a layer, a tile dropped on a
//                                 surface, the tile layout window's settings,
//                                 tile properties of all walls
//   ObjectsManagerWalls.cpp       wall editing, band layout, view mode
//   UsedTiles.cpp                 the used-tiles list
//   ColorSchemes.cpp              colour-scheme download (the worker in
//                                 ColorSchemeDownload.cpp); applying a scheme
//                                 is wall editing
//   ProjectFile.cpp               the project file
//   ReportData.cpp                report data (the tile report itself: TileReport.h)
//
// Units: element positions, elevations and sizes are plan units (millimetres
// at plan scale 1.0) stored as floats in the element; scene points (Punkt)
// are metres with z up, and the plan x axis runs opposite to the scene's.
//
// Ownership: a mesh handed to the scene (TDocumentScene::Add) belongs to the
// renderer; the document keeps plain pointers to it (walls, floor, ceiling,
// elements) and takes it out through the scene (Drop). An element's mesh
// that has not reached the scene yet belongs to the document, which frees it
// itself (DestroyElementObject3D): every mesh has exactly one owner at any
// time.
//
// Threads: GUI thread only; nothing here locks.
//
// Calling order: construct, SetRenderer (and SetHost) once the view exists,
// then ClearProject / GetWalls / RebuildScene and the commands; the operations
// that draw, pick or rebuild need the renderer.

#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalogue/ElementEx.h"
#include "document/ColorScheme.h"
#include "document/ColorSchemeDownload.h"
#include "document/CupboardHooks.h"
#include "document/DocumentHost.h"
#include "document/DocumentModel.h"
#include "document/ElementMeshPass.h"
#include "document/InWallPass.h"
#include "document/WallMeshPass.h"
#include "document/DocumentScene.h"
#include "document/ProjectFile.h"
#include "document/SurfaceRef.h"
#include "document/Placement.h"
#include "document/PlacementView.h"
#include "geometry/Punkt.h"
#include "view3d/ViewDocument.h"
#include "view3d/ViewState.h"
#include "walls/WallOpenings.h"
#include "walls/WallsBlock.h"

class CupboardsController;
class TDaneTeksturyObiektu;
class TElement;
class TElementEx;
class TElementLista;
class TElemBase;
class TFace3D;
class TViewJpeg;
class TLoadedTileTextureListItem;
class TLoadedTileTextureListManager;
class TMyOpenGL;
class TObject3D;
class TObject3DLayer;
class TParametryBaz;
class TStream;
class TTeksturaElementu;
class TTeksturyObiektu;
class TTextureManager;
class TTile;
class TTileTexture;
class TTreeStruct;
class TVirtualGridCreator;
class TWallMeshBuild;
class TWallSegment;
class TWalls;
struct TTileAndTextureParameters;
class QImage;

// The record TWalls::UpdateRegions requires to be present; nothing reads it.
struct TViewRecord {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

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

// The eighteen wall zone keys in slot order: the position of a key is the
// index of the zone's slot in a wall's TextureSlots, and each key names the
// wall-mesh layer of that zone.
inline constexpr int kWallZoneCount = 18;
extern const char* const kWallZoneKeys[kWallZoneCount];
// The band of BandTileAngles whose angle a texture on zone j takes; -1: angle 0.
extern const int kWallZoneBand[kWallZoneCount];
// Index of the key (case ignored), -1 when the name is not a key.
int WallZoneIndex(const std::string& name);

// Glass layers: a name of at least two characters whose first "-S" ends it,
// or one containing SZYB, SZKL, SZK3 or PUSTAK (case counts).
bool IsGlassLayerName(const std::string& name);

// What ended a raise or lower of an element (TObjectsManager::StepElementHeight).
enum class TElementHeightStop {
    Budget,     // moved the whole way
    Floor,      // lowered onto the floor
    Collision,  // stopped below or above another element
};

// What the tile layout window's OK lays on a wall
// (TObjectsManager::ApplyWallTileLayout); [0..2] are the bottom, middle and
// top band.
struct TWallTileLayout {
    int bottomHeight = 0;  // mm; the top band takes the rest of the wall
    int middleHeight = 0;
    int angles[3] = {0, 0, 0};              // the tiles' angle, degrees
    int grouts[3] = {0, 0, 0};              // grout width
    std::int32_t colours[3] = {0, 0, 0};    // grout colour
    // The tile each band showed when the window opened (null: none), the
    // angle its texture was keyed by, and the band's layer name.
    TTile* tiles[3] = {nullptr, nullptr, nullptr};
    std::int32_t keyAngles[3] = {0, 0, 0};
    std::string bandNames[3];
    bool allWalls = false;  // heights, angles and grout on every wall too
};

// The hint that names the elements waiting for their models (%1 the names).
inline constexpr int kTextElementsWaitForModels = 470;
// The hint that names the elements whose models the server did not send, and
// says what asks for them again (%1 the names).
inline constexpr int kTextElementModelsNotSent = 471;
// The hint of an element's layer that has no tile layout while another of
// its layers shows a floor zone's tiles.
inline constexpr int kTextLayoutOnZoneLayer = 473;
// The hint that names the pictures the server did not send, and says what
// asks for them again (%1 their file names).
inline constexpr int kTextPicturesNotSent = 475;

// State of a placed element that only the document reads and writes; kept in
// the element's attachment (see DocumentStateOf).
class TDocumentElementState;

class TObjectsManager : public TViewDocument, public TWallsBlockHost, private TPlacementDocument {
public:
    TObjectsManager();
    ~TObjectsManager() override;
    TObjectsManager(const TObjectsManager&) = delete;
    TObjectsManager& operator=(const TObjectsManager&) = delete;

    // ======== lifetime, seams and project (ObjectsManager.cpp) ========

    // Takes the renderer of the 3D view (made by the main window on its first
    // activation) and hands the renderer this document; true when taken.
    // The meshes of a built scene are the renderer's and go with it, while the
    // document points into them (walls, floor, ceiling, the tiles laid on
    // their layers) and the cupboard designer works on it: so while a scene is
    // built the renderer is neither replaced nor dropped. The call is refused
    // (false, a trace line; the document keeps its renderer and `renderer` is
    // freed) until ClearProject has taken the scene down.
    bool SetRenderer(std::unique_ptr<TMyOpenGL> renderer);
    TMyOpenGL* GetRenderer() const { return scene.Renderer(); }
    // What the document shows in the 3D view: the renderer, the view state,
    // the floor's and ceiling's meshes (document/DocumentScene.h).
    TDocumentScene& Scene() { return scene; }
    const TDocumentScene& Scene() const { return scene; }
    void SetHost(TDocumentHost* host) { this->host = host; }
    TDocumentHost* GetHost() const override { return host; }
    // Who follows the model's changes (document/ModelObserver.h).
    void AddObserver(TModelObserver* observer) { project.AddObserver(observer); }
    void RemoveObserver(TModelObserver* observer) { project.RemoveObserver(observer); }
    // Made by the main window when the 3D view is first set up.
    void CreateViewRecord();
    // How the cupboard designer is made on the first switch to the designer's scene.
    using CupboardsFactory =
        std::function<std::unique_ptr<TDocumentCupboardHooks>(TObjectsManager&, TMyOpenGL&)>;
    static void SetCupboardsFactory(CupboardsFactory factory);
    // The designer, made through the factory when there is none yet (the
    // first switch to the designer's scene); null without a renderer or a factory.
    TDocumentCupboardHooks* EnsureCupboards();
    // The designer's scene mode with a designer: the current list and scene are its.
    bool InCupboardMode() const override;

    void ClearProject();
    // The room's walls, read only; made (empty) on the first ask. A
    // replacement takes the place of the walls as a whole (the new room,
    // an opened project's), the plan fitted to them: one change
    // (TModelChange::Walls); the document owns it then.
    const TWalls* GetWalls(TWalls* replacement);
    const TWalls* GetWalls() override { return GetWalls(nullptr); }
    // Takes an element database that is already read (tests, the start-up).
    void SetElementDatabase(std::unique_ptr<TElemBase> database);
    TElemBase* GetElementDatabase() const { return project.ElementBase(); }

    // ======== catalogue queries (ObjectsManager.cpp) ========
    // Null without an element database or when nothing matches.
    std::unique_ptr<TElementLista> FindElements(const std::string& producer, const std::string& groupIds);
    std::unique_ptr<TElementLista> FindElementsInPriceRange(const std::string& producer,
                                                            const std::string& groupIds,
                                                            float minPrice, float maxPrice);
    // The categories, ordered by the active catalogue's category order first,
    // then by name. The list is rebuilt by every call (read it before the next).
    TCategoryList* GetCategoryList(bool ordered);
    // Frees the pictures and models of catalogue elements the scene does not show.
    void ReleaseUnusedCatalogueModels();

    // ======== element list and selection (ObjectsManager.cpp) ========
    TElementLista* GetCurrentElementList() override;
    // An element placed (with the designer's backing), or deleted (with the
    // designer's parts connected to it), tells once (TModelChange::Elements),
    // its scene left to the follow-up; a place the checks refuse tells no one.
    // The element of a catalogue drag dropped (fromDrag) settles the
    // designer's parts too (relations, loose parts: RemoveUnattachedCupboard);
    // null when it went again.
    TElementEx* AddElement(TElement* catalogueElement, bool fromDrag, bool withChecks);
    bool DeleteElement(TElementEx* element);
    TElementEx* FindElementByObject3D(TObject3D* object) override;
    void DeleteTemporaryElement();
    void DeselectAll();
    void SetSelected(TElementEx* element);
    // The document's own state of an element, made on first use.
    static TDocumentElementState& DocumentStateOf(TElementEx* element);
    // The wall opening standing for an element set into a wall (door, window):
    // what the walls' Openings lists hold. Made on first use and kept up to
    // date with the element's position and sizes.
    static TWallOpening* ElementOpening(TElementEx* element);

    // ======== raising, lowering and turning an element (ObjectsManager.cpp) ========
    // Raises (direction > 0) or lowers the element's elevation by up to
    // 20 mm, in 5 mm steps and, once one collides, 1 mm steps; never below
    // the floor nor into another element. When the elevation changed, it is
    // carried into the element's mesh and the wall it stands in, the
    // project is marked modified and the change told
    // (TModelChange::Placement), the rest of the scene left to the
    // follow-up; an element that did not move tells no one.
    TElementHeightStop StepElementHeight(TElementEx* element, int direction);
    // Turns the element by whole degrees (kept within 0..360), unless it is
    // null or of order kind 3, as turned by hand; when its angle changed,
    // marks the project modified and tells (TModelChange::Placement), its
    // mesh left to the follow-up.
    void RotateElement(TElementEx* element, int degrees);
    // The one place an element's flipped state changes (the cupboard
    // designer's flip): marks the project modified and tells when it changed.
    void SetElementFlipped(TElementEx* element, bool flipped);

    // ======== view and coordinates (ObjectsManager.cpp) ========
    // The plan's hit regions made anew for the walls as they stand (the
    // plan tools, a new room and an open call it after walls change). The
    // places stay where they are: no change of the walls moves them.
    void FitViewToWalls();
    // Asks the host for a frame (TDocumentHost::RequestRepaint); the
    // document never draws a frame itself.
    void RequestRepaint() override;
    Punkt PlanToWorldPoint(float px, float py) override;
    void WorldToPlanPoint(const Punkt& p, float& px, float& py) const override;

    // ======== what a person points at, by identity (SurfaceRefs.cpp, document/SurfaceRef.h) ========
    // The commands name surfaces this way and never hold a mesh or a picking
    // id: the mesh is found again when an operation runs.
    // The surface under view pixel (x, y) as the colour pick finds it;
    // nothing without a renderer or when the point hits nothing.
    TSurfaceRef PickSurface(int x, int y);
    // The view's selection as a surface; nothing when nothing is selected.
    TSurfaceRef SelectedSurface();
    // The document's name for a placed element (of either list, or the one
    // being dragged in): given the first time it is asked and never given to
    // another element while the program runs, so a name kept past the
    // element's end names nothing, whatever stands at its address since.
    // 0 for null.
    TElementId ElementId(TElementEx* element);
    // The element of the current list of that name; null when there is none.
    TElementEx* ElementWithId(TElementId id);
    // The element the surface names; null for a surface of no element, or
    // an element the current list no longer has.
    TElementEx* ElementOfSurface(const TSurfaceRef& surface);
    // The tile laid on the surface's layer, or, with no layer, on its zone
    // named zoneName; a decorative tile without a record gives its own.
    // Null when none (or the surface is not there).
    TTile* TileOfSurface(const TSurfaceRef& surface, const std::string& zoneName);
    // What the layer register holds for the surface's layer (its tile and
    // texture parameters); null when nothing, or the layer is not there.
    TTileAndTextureParameters* SurfaceTileRecord(const TSurfaceRef& layer);
    // The angle the floor keeps for the polygon of the layer's index (the
    // layout window shows it for a floor zone); 0 without a layer or walls.
    float SurfaceFloorTileAngle(const TSurfaceRef& layer);
    // The floor zone whose tile layout the surface shows: a floor zone's own
    // layer, or the zone an element's layer is named after while both show
    // the same tile (the element's record keeps the tile's name only, so its
    // layout is the zone's). Nothing (no layer) for any other surface.
    TSurfaceRef LayoutZoneOf(const TSurfaceRef& surface);
    // An element's layer without a layout of its own (LayoutZoneOf gives
    // none) while another layer of the same element shows a floor zone's
    // tiles (a tray's rim beside its floor): the layout is that layer's, and
    // the hint line says so (kTextLayoutOnZoneLayer). Known from the
    // element's looks, so also while its model has not come.
    bool LayoutOnAnotherLayer(const TSurfaceRef& surface);

    // ======== placement (document/Placement.h) ========
    // Picking, dragging, snapping and collisions over the room and the scene.
    TPlacement& Placement() { return placement; }
    const TPlacement& Placement() const { return placement; }
    // The element that follows a catalogue drag: made from the catalogue
    // element, with its mesh, in no list (DeleteTemporaryElement ends it).
    // However it ends, the walls it was set into are made again without it.
    void CreateTemporaryElement(TElement* catalogueElement);
    // The pointer took the element of a catalogue drag off the view: a wall
    // it was set into is made again without its opening (the drag goes on).
    void TakeDraggedElementOutOfWalls();
    // A placed element follows the mouse (the view's drag of the selected
    // element), from its first move to the release. Meanwhile, and during a
    // catalogue drag, the openings of the element are a state its way passes
    // through: an inserted tile they cover is set aside, not deleted, and
    // shows again when the element moves on. Once the element has its place
    // (the release, the drop or the drag's end), what an opening covers then
    // is taken away, as the walls' rebuild always does.
    void SetElementMovedByHand(bool moving);

    // The mouse let go of what it dragged: the element of a catalogue drag
    // goes, and in the cupboard designer the parts settle: their relations
    // are made anew, a part standing where another of its kind stands goes,
    // and so do loose parts. One change, told once.
    void FinishDrag();

    // ======== in-wall elements (Collisions.cpp) ========
    // The elements set into walls (doors, windows): every wall they overlap
    // lists their openings.
    void AssignInWallElementsToWalls();
    // The same a few elements at a time (the walls as they are when it
    // begins): false while some are left. The walls and elements must stay
    // as they are between the calls.
    bool AssignInWallElementsToWalls(std::chrono::steady_clock::time_point until, TInWallPass& pass);
    void AssignElementToWalls(TElementEx* element) override;
    void RemoveElementFromWalls(TElementEx* element) override;

    // ======== cupboard designer (CupboardPlacement.cpp) ========
    // Deletes a part that stands where another of its kind stands already
    // (with the parts connected to it): one change (TModelChange::Elements),
    // its scene left to the follow-up.
    void RemoveDuplicateCupboards();

    // ======== cupboard relations (CupboardRelations.cpp; the designer computes them) ========
    void ComputeCupboardRelations();
    // No part relates to another any more: the designer's design was
    // cleared or replaced as a whole (no change of the model tells of it).
    void ForgetCupboardRelations();
    bool AreElementsRelated(TElementEx* a, TElementEx* b);
    void MoveRelatedElements(TElementEx* element, float dx, float dy, float dz);
    void RemoveUnattachedCupboard();
    void FlipCupboard(TElementEx* element, bool asNeighbour);
    TRelatedElements GetRelatedElements(TElementEx* element);
    bool HasRelatedElements(TElementEx* element);
    bool IsRelatedToBaseCupboard(TElementEx* element);
    TElementEx* GetRelatedOwner(TElementEx* element);
    TDocumentCupboardHooks* GetCupboards() const override { return cupboards.get(); }

    // ======== scene rebuild (SceneRebuild.cpp) ========
    // Makes the meshes of what needs them again (every wall, the floor and
    // ceiling when their polygons changed, the elements marked), keeping the
    // selection on what it selected.
    void RebuildScene() override;
    // An edit that changes the room and leaves its meshes to the follow-up
    // of the change (the main window's ModelFollowUp) marks the rebuild due
    // before it tells; this rebuilds then, and says whether it did. The
    // edits that do so: placing, deleting, moving, turning, raising and
    // flipping elements, adding and deleting walls, a band's heights or
    // angles changed, a decorative tile's layer taken off.
    bool SceneRebuildDue() const { return project.RebuildDue(); }
    bool RebuildSceneIfDue();
    // RebuildScene where a wall whose mesh was made for it as it stands
    // keeps that mesh (an open has just made them with the textures of its
    // room).
    void RebuildSceneKeepingFittingWalls();
    Punkt ComputeRoomCentre();
    // The centre and the floor area into the view state; every rebuild of
    // the room's scene does it at its end.
    void ComputeRoomCentreAndFloorArea();

    // ======== files that came later (ArrivedFiles.cpp) ========
    // What the fetched-later listeners hear (catalogue/CatalogueDownloads.h),
    // the one way such files reach the room: the pictures go into the
    // textures that stood in for them (whatever shows those needs nothing
    // more), every tiled surface (wall zone, floor layer, element layer)
    // whose tile's picture came shows its tile as it was laid (angle, grout,
    // grout colour), and only what used a file that came is made again: the
    // walls whose zones or inserted tiles got their pictures, and the meshes
    // of the elements that have none (their model came). GUI thread; nothing
    // without a renderer.
    void TakeArrivedFiles();
    // The same in slices: the surfaces at once, then the element meshes a
    // few at a time until `until` (at least one each call); true once all
    // are made, else GoOnTakingArrivedFiles makes more, on a later turn of
    // the event loop (the scene is whole meanwhile, its elements without a
    // mesh not drawn yet). Files that come meanwhile begin it again.
    bool TakeArrivedFiles(std::chrono::steady_clock::time_point until);
    bool GoOnTakingArrivedFiles(std::chrono::steady_clock::time_point until);
    // Element meshes are still to be made for files that came.
    bool TakingArrivedFiles() const { return arrivalPending; }
    // Whether the files taken since the last arrivals were all taken in
    // changed anything the room shows (a picture into a texture, a surface,
    // a wall, an element's mesh). A file nothing uses yet (a colour scheme's
    // picture fetched ahead) changes nothing, and there is nothing to draw.
    bool ArrivedFilesChangedRoom() const { return arrivalChanged; }

    // ======== wall zones (WallZones.cpp) ========
    // A finish (the record) and the tile of its grid on a wall zone (zoneKey)
    // of one wall, or of every wall when wall is null: marks the project
    // modified and tells once (TModelChange::SurfaceFinish) when the room
    // has such a wall; the walls' meshes show it at once.
    void SetWallZoneTexture(TWallSegment* wall, const std::string& zoneKey,
                            TDaneTeksturyObiektu* record, TTile* tile);
    // The walls' finish of that texture id for the layer's zone on the wall
    // of the mesh, replacing the zone's tiles (SetWallZoneTexture).
    void ApplyTextureToWallZone(TObject3D* wallMesh, TObject3DLayer* layer, int textureId);
    TTeksturaElementu* FindWallTextureByName(const std::string& code) override;
    TTeksturaElementu* FindTextureByFileName(const std::string& path) override;
    std::vector<std::string> WallZoneKeys() const override;
    // A paint or wallpaper of the walls' collection on a wall zone (the
    // surface's layer, whose name is the zone's key): only one the walls
    // offer for that zone, by texture name. It replaces the zone's tiles and
    // decorative tiles; marks the project modified. False when the zone does
    // not take it (nothing changed).
    bool PaintWallZone(const TSurfaceRef& zone, const TTeksturaElementu& paint);

    // ======== element materials (ElementMaterials.cpp) ========
    void PrepareUserObjectModel(TElement* catalogueElement, const std::string& modelFile);
    // A finish (the record) on the layers of that name of one placed
    // element, or of every one when element is null, in their looks and
    // meshes: marks the project modified and tells once
    // (TModelChange::SurfaceFinish) when there is such an element; its mesh
    // is made again with the follow-up's rebuild.
    void SetElementLayerTexture(TElementEx* element, const std::string& layerName,
                                TDaneTeksturyObiektu* record);
    // A plain colour (0..255 each) on the surface's layer: marks the
    // project modified, selects that layer and tells once
    // (TModelChange::SurfaceFinish); the follow-up's rebuild keeps the
    // selection on the mesh that stands for the layer then. Nothing without
    // a renderer or a layer.
    void SetElementLayerColour(const TSurfaceRef& layer, int red, int green, int blue);
    // An element's colour variant (entry, named as the layer or for every
    // layer) on the surface's layer, and with everyElement on every
    // element's layer of that layer's name; marks the project modified and
    // rebuilds the scene. False when the surface is no element's (nothing
    // follows then; the variant is on the layer all the same).
    bool ApplyColourVariant(const TSurfaceRef& layer, TDaneTeksturyObiektu* entry, bool everyElement);
    // A material of the project's collection (by texture name) on the
    // surface's layer (a floor zone, a door's floor on a wall, an element's
    // layer), replacing its tiles; marks the project modified, and the
    // elements whose models took it are made again (RebuildMarkedElements).
    // False when the collection lacks it or the layer is not there.
    bool PaintLayer(const TSurfaceRef& layer, const TTeksturaElementu& paint);

    // ======== tile layers on walls, inserted tiles (ObjectsManagerTiles.cpp) ========
    TTileTexture* GetLayerTileTexture(TObject3D* mesh, TObject3DLayer* layer,
                                      TTileAndTextureParameters** record, bool wantTexture,
                                      TTile* tile);
    TTileAndTextureParameters* GetFloorLayerTile(int index);
    int GetFloorTileKind();
    // Only a tile insert's layer (the surface's layer on a wall) is taken
    // off the wall (and destroyed); the change is told, the wall's mesh left
    // to the follow-up.
    void DeleteWallTileLayer(const TSurfaceRef& insert);
    // One decorative tile (the surface's layer) taken out of its mesh; the
    // project is marked modified and the change told
    // (TModelChange::SurfaceFinish) when it went. Nothing is drawn.
    bool DeleteTileInsert(const TSurfaceRef& insert);
    // A single tile put into cell (row, column) of the tile grid of a wall
    // zone (the surface's layer, a zone that carries tiles): a decorative
    // tile of the tile's size (turned across on a band laid at 90 degrees),
    // textured as the zone. Marks the project modified and asks for a frame;
    // false when nothing was put in (no grid, the zone has no tile, a cell
    // outside the grid).
    bool InsertTileIntoCell(const TSurfaceRef& zone, int row, int column, TTile* tile);
    // A single tile dropped at view pixel (x, y) on a wall zone (a zone, not
    // a decorative tile): into the grid cell under the point
    // (TPlacement::PickTileGridCell), unless the zone shows that tile
    // already. As InsertTileIntoCell; false when nothing was put in.
    bool InsertTileAtPoint(const TSurfaceRef& zone, int x, int y, TTile* tile);
    // A tile dropped on a decorative tile (the surface's layer): the zone's
    // own tile takes it out; another tile replaces it, in a layer of its own
    // in the same cell when its size differs (a selection of that layer goes
    // to the new one), keeping the grout the old tile showed. Marks the
    // project modified and asks for a frame when it changed anything; false
    // when nothing changed (the same tile again, not a decorative tile).
    bool ReplaceTileInsert(const TSurfaceRef& insert, TTile* tile);
    // Band heights and angles and the tiles' grout on every wall of the
    // scene; the scene is rebuilt once, at the end, and the change told once
    // (TModelChange::SurfaceFinish) when the scene has walls.
    void ApplyTilePropertiesToAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1,
                                       float angle2, float groutWidth0, float groutWidth1,
                                       float groutWidth2, int groutColour0, int groutColour1,
                                       int groutColour2);
    // Lays a tile, or a tile texture made already (then tile may be null),
    // on one layer of a mesh: a wall zone (its slot, its band's angle from
    // bandAngles when given), a floor layer (the floor grid and the polygon's
    // angle) or an element's layer, recorded in the layer register; then
    // makes again what changed (the wall; the elements whose models took the
    // texture), tells the observers (a finish) and asks for a repaint. A
    // negative layer index is the view's selected layer; skipOwnerLookup
    // leaves the wall or element of the mesh unlooked-for. False when nothing
    // was laid.
    bool ApplyTileToObjectLayer(TObject3D* object, TTile* tile, float angle, int layerIndex,
                                bool skipOwnerLookup, TTileTexture* texture, const float* bandAngles);
    // A tile dropped on a layer of a wall or of the floor as a whole: on a
    // decorative tile as ReplaceTileInsert; on a zone the tile is laid over
    // it (ApplyTileToObjectLayer; a floor zone keeps the angle its tiles
    // were turned to, and bandAngles go to a wall's band), and a tile of
    // another size than the zone's takes the zone's decorative tiles out.
    // Marks the project modified when it changed the room, not when it did
    // not (another surface, no such layer, the same decorative tile again).
    void DropTileOnSurface(const TSurfaceRef& surface, TTile* tile, const float* bandAngles);
    // The tile layout window's OK on a wall still in the room: its bands'
    // heights and angles, each band's tile again with the band's grout, the
    // grids and decorative tiles fitted to the new bands, the scene rebuilt
    // and a frame asked for; with allWalls the same on every wall
    // (ApplyTilePropertiesToAllWalls). Marks the project modified and tells
    // once (TModelChange::SurfaceFinish); false, changing nothing, when the
    // room has the wall no more.
    bool ApplyWallTileLayout(TWallSegment* wall, const TWallTileLayout& layout);
    // The same on a tiled zone of the floor: the tile again, its texture
    // keyed by keyAngle and the grout, turned to `angle`; every element's
    // layer of the zone's name takes it too. On an element's layer it is
    // the layout of the zone the layer shows (LayoutZoneOf). Marks the
    // project modified and tells once; false, changing nothing, when there
    // is no such zone.
    bool ApplyZoneTileLayout(const TSurfaceRef& zone, TTile* tile, std::int32_t keyAngle, float angle, int grout,
                             std::int32_t groutColour);
    // Turns the texture on the surface's layer to `angle` degrees; a floor
    // zone keeps the angle in the floor's polygon. Marks the project
    // modified and tells (TModelChange::SurfaceFinish); nothing without a
    // renderer or a layer.
    void SetLayerTileAngle(const TSurfaceRef& layer, float angle);

    // ======== wall editing (ObjectsManagerWalls.cpp) ========
    // A wall added (with its bands, and the scheme's finishes when asked)
    // or deleted tells once (TModelChange::Walls), its scene left to the
    // follow-up.
    TWallSegment* AddWall(const Point3& start, const Point3& end, bool splitFlag, double thickness,
                          double height, int groupId, bool applyScheme);
    void DeleteWall(TWallSegment* wall);
    // DeleteWall, then the halves of a wall it had cut become one wall
    // again (a drawn or dividing wall deleted); one change.
    void DeleteWallMergingHalves(TWallSegment* wall);
    TWallSegment* GetSelectedWall();
    TWallSegment* FindWallByObject3D(TObject3D* mesh);
    // The wall's band heights (null: kept) and tile angles; a change marks
    // the project modified and tells (TModelChange::SurfaceFinish), the
    // wall's mesh left to the follow-up.
    void SetWallBands(TWallSegment* wall, float* bottomHeight, float* decorHeight, int angle0,
                      int angle1, int angle2);
    void GetWallBands(TWallSegment* wall, int* bottom, int* decor, int* top, int* height,
                      int* angle0, int* angle1, int* angle2);
    // The bands on every wall of the scene, the scene made again; one change.
    void SetBandsOnAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1, float angle2);
    // The band heights new walls get (TDocumentModel::SetDefaultBandHeights).
    void SetDefaultBandHeights(int bottom, int decor);
    // The floor mirror's reflection factor (TDocumentModel::SetReflectionFactor).
    void SetReflectionFactor(float factor) { project.SetReflectionFactor(factor); }
    // Whether a project of another element database opens anyway (an
    // option of the next open, no part of the project).
    void SetAcceptDatabaseMismatch(bool value) { project.SetAcceptDatabaseMismatch(value); }
    // The project's modified flag. The document marks it itself wherever it
    // changes what a saved project holds (elements added, deleted, moved,
    // raised, turned or flipped, walls added and deleted, bands, tiles laid,
    // dropped and laid out, decorative tiles, materials and colours, colour
    // schemes, the room's walls): every edit of the model does, through
    // TDocumentModel::Edit; no command marks it. Only new, open and save
    // clear it.
    void ClearModified() { project.ClearModified(); }
    bool Modified() const { return project.Modified(); }
    // The scheme's bands on every wall, its band heights for new walls and
    // its finishes (null: none), the scene made again; one change
    // (TModelChange::SurfaceFinish) unless neither it nor the last one is.
    void ApplyColorScheme(ColorScheme* scheme);
    void SetViewMode(TSceneMode mode);

    // ======== project file (ProjectFile.cpp; the format in document/ProjectFile.h) ========
    // Writes the whole project (the room's elements, not the cupboard list)
    // from the stream's start; the scene must be built, and `thumbnail` set
    // when the file is to carry one. False for a null stream or one that
    // cannot take the bytes.
    bool SaveProject(TStream* stream);
    // The save command's part: the scene built when it is not, a picture of
    // the view as thumbnail (unless `thumbnail` is set), SaveProject into
    // memory, the bytes read back as opening would read them, then written
    // beside the file and renamed over it: a save that fails anywhere, or
    // whose bytes would not open, leaves the old file as it was.
    bool SaveProjectToFile(const std::filesystem::path& file);
    // Why the last SaveProjectToFile refused a project its reader would
    // refuse, in the program's texts; empty when it did not (a write that
    // failed has no reason here).
    const QString& LastSaveRefusal() const { return project.LastSaveRefusal(); }
    // Reads a project. The whole file is read and checked first; one that
    // does not read leaves the document as it was and gives -1 (no data or
    // damaged), -2 (not a project file), -3 (newer version), -4 (another
    // element database, unless acceptDatabaseMismatch) or -5 (no walls or no
    // element list). Otherwise the project replaces the document's, the
    // scene is rebuilt, and the result is the number of elements placed;
    // what could not be put back (elements the catalogue lacks, tiles that
    // fit no wall, zone or cell) is counted in LastProjectLoad() and told to
    // the user through the host.
    int LoadProject(TStream* stream);
    // LoadProject in two steps, so that the reading can run on a worker
    // while the window goes on: the context on the GUI thread, ParseProject
    // (reads and checks the whole stream, changes nothing; any thread, while
    // the GUI thread leaves the element database be), then ApplyProject on
    // the GUI thread, which gives what LoadProject gives. A read that
    // failed leaves the document as it was. TProjectApply (ProjectFile.h)
    // does what ApplyProject does in steps, and tells nobody of the losses.
    TProjectReadContext ProjectReadContext() const;
    static TProjectFileRead ParseProject(TStream& stream, const TProjectReadContext& context);
    int ApplyProject(TProjectFileRead read);
    const TProjectLoadReport& LastProjectLoad() const { return project.LastProjectLoad(); }
    // The thumbnail of a project stream, a new picture owned by the caller;
    // null when there is none. The stream's position is kept.
    static std::unique_ptr<QImage> ReadProjectThumbnail(TStream* stream);

    // ======== report data (ReportData.cpp) ========
    // Refills the program-wide tile report (document/TileReport.h): one entry
    // per tiled floor zone (without the zones inside it; none of 0.001 m2 or
    // less), per tiled wall zone and per inserted tile, merged per tile. A
    // zone's tiles are counted without the cells its inserts took; a tile
    // sold by the piece on a wall zone with a grid counts the grid's cells.
    void MakeTilesReport();
    // The textured floor zones (kind 0) and wall zones (kind 1) above
    // 0.01 m2, merged by texture id and kind, floor rows first.
    std::vector<TTexturesReport> MakeTexturesReport();
    // Square metres of floor; with subtract, less the placed elements'
    // footprints (never below 0: overlapping footprints are each taken whole),
    // each sampled on a grid of kFootprintSamplingStep plan units.
    double GetFreeFloorArea(bool subtract);
    static constexpr int kFootprintSamplingStep = 10;

    // ======== colour schemes (ColorSchemes.cpp) ========
    // Loads the schemes of the element database's catalogue on a worker,
    // behind the status window; they replace the held ones on the GUI thread
    // when the whole load is done, with one message for whatever failed.
    // Nothing is fetched while that catalogue's schemes are held or loading.
    // False when the database names no catalogue server.
    bool DownloadColorSchemesWithProgress();
    bool ColorSchemesLoading() const;
    int ColorSchemeCount() const { return static_cast<int>(colorSchemes.size()); }
    ColorScheme* GetColorScheme(int index) const;
    // Asks for the pictures of the held schemes' materials that are not in
    // the cache, without making textures of them (on the download module's
    // worker): a scheme applied later finds its pictures there. Nothing
    // without a renderer.
    void FetchColorSchemePictures();

    // ======== queries for the views (ViewQueries.cpp) ========
    TElementEx* GetSelectedElement();
    void SetCameraPivotToElement(TElementEx* element);
    bool SceneHasLights();
    // The plan frame of the element list shown (TDocumentModel::PlanOffsetX):
    // the room's own, or the cupboard designer's room's while it shows.
    void UpdatePlanOffsets();
    // Bounded: after a fixed number of steps the point becomes the room centre.
    void FindFreeCameraPosition(float& x, float& y);

    // ======== what the 3D view asks (TViewDocument) ========
    void ClearLitViewShown() override { scene.SetLitViewShown(false); }
    bool GetDraggedFootprintBox(int box[4]) override;
    bool GetSelectedFootprintBox(int box[4]) override;

    // ======== the parts ========
    // The project itself (document/DocumentModel.h), to read: only the
    // document changes it, through the operations above, each an edit that
    // tells.
    const TDocumentModel& Model() const { return project; }
    // The element of a catalogue drag, following the mouse (CreateTemporaryElement); null otherwise.
    TElementEx* DraggedElement() const override { return draggedElement.get(); }
    // The record the walls' plan regions are computed into (CreateViewRecord); null before.
    TViewRecord* ViewRecord() const { return viewRecord.get(); }
    // The shop relations live with the report (reports/ShopRelations.h).

private:
    // Names in the hint line what the room lacks: its elements that show
    // nothing because their models have not come, those still on their way
    // (text kTextElementsWaitForModels) and those whose fetch failed, which
    // only a person asks for again (kTextElementModelsNotSent), and the
    // pictures whose fetch failed (kTextPicturesNotSent); once it lacks
    // nothing any more, clears what it said. An opened project calls it,
    // and every rebuild and arrival of files while it names some or a
    // picture is missing.
    void TellMissingRoomFiles();
    // Whether the room lacks a picture whose fetch failed.
    bool PicturesMissing() const;
    // The room needs its files anew (a room built, a project opened, a
    // colour scheme applied): those whose fetch failed are asked for once
    // more as the room asks for them.
    void RoomNeedsItsFilesAnew();
    // AddElement without what settles the designer's parts after a drop.
    TElementEx* PlaceElement(TElement* catalogueElement, bool fromDrag, bool withChecks);
    // StepElementHeight's two halves: the elevation stepped alone, then
    // what follows from it when it is no longer `before`.
    TElementHeightStop StepElevation(TElementEx* element, int direction);
    void ElementHeightChanged(TElementEx* element, float before);
    // The room's walls to change, made (empty) when there are none yet.
    TWalls* EnsureWalls();
    // Takes decorative tiles (inserted tiles' layers) off a mesh: the one
    // layer given, or every insert of the zone named (every insert when
    // both are empty), out of the mesh and the inserts' register. A
    // selection on the mesh keeps pointing at the layer it pointed at (or at
    // the mesh, when its layer went). True when one went; an edit of its
    // own (TModelChange::SurfaceFinish) or part of a larger one; nothing is
    // drawn.
    bool RemoveTileInserts(TObject3D* object, TObject3DLayer* layer, const std::string& zoneName);
    // SetWallZoneTexture and SetElementLayerTexture as parts of a larger
    // edit, which tells and makes the meshes again itself: they mark the
    // project modified and say whether such a wall or element was there.
    bool PutWallZoneTexture(TWallSegment* wall, const std::string& zoneKey, TDaneTeksturyObiektu* record,
                            TTile* tile);
    bool PutElementLayerTexture(TElementEx* element, const std::string& layerName, TDaneTeksturyObiektu* record);

    // ---- state ----
    // The project: walls, elements, settings, the modified flag.
    TDocumentModel project;
    // A change of the model leaves the view's picture of the ids behind it
    // (a mesh's layers taken off shift its faces' numbers) until the next
    // frame draws the scene anew: a pick meanwhile draws its own.
    class TIdImageFollow : public TModelObserver {
    public:
        explicit TIdImageFollow(TObjectsManager& document) : document(document) {}
        void ModelChanged(TModelChange change) override;

    private:
        TObjectsManager& document;
    } idImageFollow{*this};
    std::unique_ptr<TElementEx> draggedElement;         // follows the mouse during a catalogue drag
    bool elementMovedByHand = false;                    // a placed element follows the mouse
    bool insertsSetAside = false;                       // inserts an element's way covered, kept meanwhile
    // The inputs each wall's mesh was made from (TWallSegment::MeshInputs).
    std::unordered_map<const TObject3D*, std::vector<double>> wallMeshInputs;
    // Wall meshes taken off their walls by a change of the wall list, until
    // the rebuild that follows gives them back or drops them.
    struct TWallMeshAside {
        TWallSegment* wall = nullptr;
        TObject3D* mesh = nullptr;
        int index = -1;  // the wall's in the used-tiles list
        std::array<const TVirtualGridCreator*, 6> grids{};  // the wall's grid creators then
        // The grids its decorative tiles are on (not listed while it is
        // aside: listed only when the wall is made again).
        std::array<const void*, 6> insertGrids{};
    };
    std::vector<TWallMeshAside> wallMeshesAside;
    // The rebuild under way follows edits of shapes alone (RebuildSceneIfDue).
    bool keepFittingWalls = false;
    // Whether a mesh of the wall was set aside for it (wallMeshesAside).
    bool WallMeshSetAside(const TWallSegment* wall) const;
    std::unique_ptr<TDocumentCupboardHooks> cupboards;  // made on the first switch to the designer
    std::unique_ptr<TViewRecord> viewRecord;
    // The renderer, what it draws from and the floor's and ceiling's meshes.
    TDocumentScene scene;
    std::vector<std::unique_ptr<ColorScheme>> colorSchemes;  // the catalogue's, downloaded
    // Picking, dragging and collisions; after the parts it works on.
    TPlacement placement{*this};

    // Keeps the view's selection through a rebuild by what is selected: a
    // wall, an element, the floor or the ceiling (and its layer by name and
    // which of that name), or another mesh of the scene. When it ends, the selection is carried
    // to the mesh that now stands for the same thing, or cleared when the
    // thing or its layer is gone; the observers hear of it only when it
    // changed (TViewState::Hold). Keepers nest.
    class SelectionKeeper {
    public:
        explicit SelectionKeeper(TObjectsManager& document);
        ~SelectionKeeper();
        SelectionKeeper(const SelectionKeeper&) = delete;
        SelectionKeeper& operator=(const SelectionKeeper&) = delete;

    private:
        TObjectsManager& document;
        TViewState::Hold hold;
        TObject3D* mesh = nullptr;  // what was selected
        TSurfaceRef surface;        // what it showed, and which layer of that name
    };

    // Textures, plain colours and glass on every layer of a model (the
    // element-material rules; the saved textures and colours may be null).
    // The record's picture (or plain colour) on layer `face` of the mesh.
    void SetLayerMaterialOf(TObject3D* object, int face, const TTeksturaElementu& record, bool grid);
    void ApplyLayerMaterials(TObject3D* model, TTeksturyObiektu* records,
                             const TSavedLayerTextures* savedTextures,
                             const std::map<std::string, sColor>* colours, std::int32_t cupboardType);
    // The free-position search; false when its bounds are reached.
    bool SearchFreeCameraPosition(float& x, float& y, int& steps, int depth);
    // Takes a destroyed element out of every neighbour set.
    void ForgetRelations(TElementEx* element);
    void ForgetRelations(const std::unordered_set<const TElementEx*>& elements);
    // ClearProject's first part, the project's elements, until `until` has
    // passed (after a batch at least); true once none is left. The rest of
    // the project is as it was.
    bool ClearProjectElements(std::chrono::steady_clock::time_point until);
    // Records a texture that could not be applied during a rebuild.
    void NoteTextureFailure(const std::string& what);
    // Reports the failures of a rebuild once (trace line and status line).
    void ReportTextureFailures();
    // What ShowArrivedTilePictures gave a picture.
    struct ArrivedSurfaces {
        std::vector<TWallSegment*> walls;  // whose zone slots name a tile's texture now
        bool floor = false;
        std::vector<TObject3D*> meshes;    // of elements, drawn anew
    };
    // The tiled surfaces whose tile's picture came since it was laid show
    // it (TakeArrivedFiles); the renderer's context is current.
    ArrivedSurfaces ShowArrivedTilePictures(TTextureManager* textures);
    // Floor and ceiling: (re)tessellated when the floor polygons changed.
    void RebuildFloorAndCeiling();
    // The meshes of the elements that need one; with a time limit the pass
    // stops once it is reached (having made at least one mesh) and says
    // false, and the next pass goes on where it stopped.
    // With a pass, it goes on where the last call stopped, skips the copies
    // of a model found missing, and ends with a sweep from the start once it
    // began elsewhere (elements may have come or gone between the calls).
    bool RebuildElementMeshes(std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max(),
                              TElementMeshPass* pass = nullptr);
    // RebuildScene without its element meshes, in two halves: up to the
    // floor and ceiling (true when this is the outermost rebuild), then from
    // the walls on.
    bool BeginSceneRebuild();
    // The scene's rebuild ended: the walls' meshes made (unless a pass has
    // made them), the scene indexed and marked built.
    void EndSceneRebuild(bool outermost, bool wallsMade = false);
    friend class TProjectApply;

    TDocumentHost* host = nullptr;
    // The element meshes files that came still owe (TakeArrivedFiles).
    bool arrivalPending = false;
    TElementMeshPass arrivalPass;
    bool arrivalChanged = false;  // ArrivedFilesChangedRoom
    TArrivedWallsPass arrivedWalls;  // the walls they still owe
    // The walls files that came changed, made again until `until` (at least
    // a step each call): true once all are.
    bool RemakeArrivedWalls(std::chrono::steady_clock::time_point until);
    // The inserts of the wall being made again for files that came hung
    // whole now: what takes inserts off a mesh finds them all there.
    void FinishArrivedWallInserts();
    // Whether the wall is still one of the walls.
    bool IsWall(const TWallSegment* wall) const;
    std::mt19937 random{0x7E55A70u};
    std::unique_ptr<TCategoryList> categoryList;
    bool toldMissingFiles = false;  // the hint line names models or pictures the room lacks

    // ---- tiles, wall editing, colour schemes ----
    // Every door and window of the room listed anew by the walls it stands
    // in, as an open lists them: a wall added or deleted changes which
    // walls those are (a wall cut under a door, a corner it reaches into).
    void RelistInWallElements();
    // Lays a tile on a layer without the rebuild (ApplyTileToObjectLayer);
    // false when nothing was to be redrawn.
    bool LayTileOnLayer(TObject3D* object, TTile* tile, float angle, int layerIndex, bool skipOwnerLookup,
                        TTileTexture* texture, const float* bandAngles);
    // A surface by what it is, from a mesh of the scene and its layer (-1:
    // the mesh as a whole); and back: the mesh that shows it now and its
    // layer's index (-1 without a layer), null when the room no longer has it.
    TSurfaceRef SurfaceOfMesh(TObject3D* mesh, int face);
    TObject3D* MeshOfSurface(const TSurfaceRef& surface, int* face);
    void FinishColorSchemeLoad(std::unique_ptr<tessavo::document::ColorSchemeLoad> load);
    tessavo::document::ColorSchemeSource schemeSource;  // where the held schemes came from
    std::function<void()> schemesListener;
    // Last, so that it goes first: a running load is stopped before the rest.
    std::unique_ptr<tessavo::document::TColorSchemeLoader> schemeLoader;

    // ---- the document's own operations ----
    // Used only by the document's files (and TPlacement through
    // TPlacementDocument); the document's tests reach some of them through
    // tests/document/document_access.h.
    friend class TObjectsManagerTestAccess;

    // What placement needs of the document (TPlacementDocument) besides the
    // public functions below.
    TDocumentElementState& ElementState(TElementEx* element) override { return DocumentStateOf(element); }
    void SyncOpening(TElementEx* element) override { SyncElementOpening(element); }
    const TWalls* Walls() const override { return project.Walls(); }
    float PlanScale() const override { return project.PlanScale(); }
    TTileLayer3DList* TileInserts() override { return project.TileInserts(); }
    bool IsPlaced(const TElementEx* element) override;
    bool InCupboardDesigner() const override;
    bool HasView() const override { return scene.Renderer() != nullptr; }
    placement::TViewFrame ViewFrame() const override;
    bool IsWallFacingCamera(const TObject3D* wallMesh) const override;
    bool PickScenePoint(int x, int y, int ignored, Punkt* point, int* face, int* id) override;
    TObject3D* FindObjectById(int id) const override;
    int PickLayerPart(int x, int y, TObject3D* object, TObject3DLayer* layer) override;
    int FloorPickingBase() const override;
    std::unique_ptr<TModelEdit> EditPlacement() override;
    // True while the document holds meshes of its renderer's scene or the
    // cupboard designer made on it.
    bool HoldsRendererScene() const;
    // Replaces the element database by one of the catalogue, then downloads
    // the colour schemes; the download's result.
    bool RecreateElementDatabase(TParametryBaz* catalogue);
    // Removes the element's mesh from the scene (which frees it) or, when the
    // mesh never reached the scene, frees it here; the element keeps no mesh.
    void DestroyElementObject3D(TElementEx* element);
    // Keeps the element's wall opening up to date with its position and sizes.
    static void SyncElementOpening(TElementEx* element);
    // The element of the current list whose opening this is; null when none.
    TElementEx* FindElementOfOpening(const TWallOpening* opening);
    // The lowest picking base of the current scene (-1 for an empty scene):
    // what the first object added since the last ClearScene got.
    int FirstPickingBase() const override;
    // Whether the mesh is in the view's own scene list (not the designer's).
    bool InSceneList(const TObject3D* mesh) const;
    void AddCupboardCompanion(TElementEx* baseCupboard);
    // One wall's mesh made again as RebuildScene makes it (what is laid on
    // it taken first and laid again, its grids fitted to its tiles and its
    // inserts put back); the rest of the scene stays as it is.
    void RebuildWallScene(TWallSegment* wall);
    // The elements marked for a rebuild (or without a mesh) made again as
    // RebuildScene makes them; the walls, the floor and the other elements
    // stay as they are. What marks an element is followed by this or by
    // RebuildScene.
    void RebuildMarkedElements();
    void CreateWalls3D();
    // The same in slices: false while there is more to make (the scene is
    // half-way meanwhile).
    bool CreateWalls3D(std::chrono::steady_clock::time_point until, TWallMeshPass& pass);
    // The wall's mesh made again; the openings of the doors and windows
    // follow their elements first unless the caller has just made them.
    // With insertsLater, the decorative tiles are left for the caller to
    // hang (HangListedInserts), which it is told they are due.
    TObject3D* RebuildWallObject3D(TWallSegment* wall, bool openingsSynced = false, bool* insertsLater = nullptr);
    // The same in two halves around the mesh's build (TWallMeshBuild, made
    // a piece at a time by the caller): the old mesh gone and the build
    // begun (null for a wall of a group), then the whole mesh textured and
    // put into the scene.
    std::unique_ptr<TWallMeshBuild> BeginWallMesh(TWallSegment* wall, bool openingsSynced);
    TObject3D* EndWallMesh(TWallMeshBuild& build, bool* insertsLater);
    void SyncElementOpenings();
    // Whether the wall lists the element among its openings, as
    // AssignElementToWalls decides it for each wall (holder: the wall that
    // held it before).
    void AssignElementToWall(TElementEx* element, TWallSegment* wall, TWallSegment* holder);
    int GetTextureByName(TTextureManager* manager, const std::string& textureName,
                         const std::string& fileName, bool flag);
    double FloorArea();
    // Texture failures of the last rebuild (empty when all went well).
    const std::vector<std::string>& TextureFailures() const { return scene.TextureFailures(); }
    // True when it left the wall's decorative tiles to hang (hangInserts unset).
    bool ApplyWallZoneTextures(TWallSegment* wall, TTeksturyObiektu* wallTextures, bool hangInserts = true);
    void ApplyFloorTextures();
    void ApplyElementMaterials(TElementEx* element);
    void CreateElementObject3D(TElementEx* element, TElementEx* source);
    // The element's own layer looks (TElementEx::Looks), taken from its model
    // when they are not known yet; null when neither is there.
    TElementLayerLooks* LooksOf(TElementEx* element);
    // The look of every layer of the element of that name (ASCII case
    // ignored), added when it has none.
    void SetElementLayerLook(TElementEx* element, const TElementLayerLook& look);
    // Puts the element's looks on a mesh just made from its model.
    void ApplyElementLooks(TElementEx* element, TObject3D* mesh);
    // A model's layers named after a floor zone show the zone's finish (a
    // tile laid or a paint on the zone goes to every element's layer of its
    // name). Those the element's looks do not name (a record written before
    // the model had the layer, or by another program, and kept while the
    // model was missing) take it into the looks once the model is here.
    void GiveZoneFinishToUnnamedLayers(TElementEx* element, const TObject3D& model);
    // The tile texture a look names: the tile the element's layer is bound
    // to, or, for a look read from a file, the catalogue's tile of that name,
    // which the layer is bound to then. Null when the catalogue has none.
    TTileTexture* TileTextureOfLook(TElementEx* element, const TElementLayerLook& look);
    bool SetTileGridSize(TTile* tile);
    bool RelayInsertedWallTiles(bool relay, TWallSegment* wall);
    // One wall's part of RelayInsertedWallTiles, until `until`: false while
    // there is more.
    bool RelayWallInserts(TWallSegment* wall, bool relay, TWallInsertsRelay& state,
                          std::chrono::steady_clock::time_point until);
    // An element follows the mouse: the relay sets aside what it cannot fit.
    bool InsertsProvisional() const;
    // The drag over, the walls are made again and the inserts set aside
    // come back or go for good.
    void SettleInsertsSetAside();
    // Takes the element of a catalogue drag out of the walls' openings; the
    // walls that held it, whose meshes still show its opening.
    std::vector<TWallSegment*> DraggedElementOutOfWalls();
    // Walls of the project made again (RebuildWallScene), and drawn.
    void RemakeWalls(const std::vector<TWallSegment*>& walls);
    void ReinsertWallTiles(TWallSegment* wall);
    void ReinsertZoneTiles(TWallSegment* wall, TVirtualGridCreator* grid, const std::string& zoneKey,
                           TObject3D* mesh);
    // Hangs the zone's listed decorative tiles after *after (null: from the
    // first) on the mesh, whose layers onMesh says where they lie, until
    // `until`: false while there are more (*after the last one hung). With
    // relayFollows, their faces and textures are left to the fitting that
    // follows (RelayWallInserts).
    bool HangListedInserts(TWallSegment* wall, TVirtualGridCreator* grid, const std::string& zoneKey, TObject3D* mesh,
                           TLoadedTileTextureListItem** after, TMeshLayerPlaces& onMesh,
                           bool relayFollows, std::chrono::steady_clock::time_point until);
    TWallSegment* FindWallHoldingElement(TElementEx* element);
    void ApplyCurrentColorScheme();
    void ApplyColorSchemeToWall(TWallSegment* wall);
    // Takes the wall's mesh out of the scene and frees it; the wall keeps none.
    void DropWallMesh(TWallSegment* wall);
    // A mesh that is no wall's any more out of the scene and freed.
    void DropMesh(TObject3D* mesh);
    // Before a change of the wall list: what is laid on the walls taken
    // (BuildWallTilesList, leaving out leaveOut), and their meshes taken off
    // them. With a view the meshes are set aside, for the rebuild that
    // follows to give back to walls that come out as their meshes were made
    // for (KeepWallMesh); without one they are dropped.
    void SetWallMeshesAside(int leaveOut);
    // The wall list changed: the meshes set aside whose walls are gone or
    // changed are dropped (before the inserts of walls gone are).
    void SettleWallMeshesAside();
    // Whether the wall's mesh was made for the wall as it stands now: its
    // shape, bands and openings (TWallSegment::MeshInputs) as they were, and
    // nothing of a file or a split parent still to be put on it.
    bool WallMeshFits(const TWallSegment* wall, const TObject3D* mesh) const;
    // A rebuild that may keep meshes (keep) leaves a wall whose mesh fits
    // it, giving back one set aside with its grids fitted to the wall's new
    // grid creators; true then. Otherwise a mesh set aside for the wall is
    // dropped, and false: the wall's mesh is made again.
    bool KeepWallMesh(TWallSegment* wall, bool keep);
    // Without listInserts, the decorative tiles are not listed (whoever
    // sets the meshes aside lists those of the walls made again:
    // ListInsertsOfMesh).
    void BuildWallTilesList(int leaveOut, bool keep3DObjects, bool listInserts = true);
    // The decorative tiles of a grid into the used-tiles list, for the wall
    // of that index.
    void ListInsertsOfGrid(const void* grid, int wallIndex);
    // Those of a wall's mesh, as BuildWallTilesList lists them: each zone
    // of the mesh that carries a tile, the inserts on its grid (grids, in
    // zone order; null for none).
    void ListInsertsOfMesh(const TWallSegment* wall, const TObject3D* mesh, int wallIndex,
                           const std::array<const void*, 6>& grids);
    void BuildFloorTilesList();
    TDaneTeksturyObiektu* ApplyListedTile(int kind, int wallIndex, const std::string& layerName,
                                          const void* owner, TTile** tile, int groutWidth,
                                          int groutColour);
    TDaneTeksturyObiektu* FindListedWallTexture(int kind, int wallIndex, const std::string& layerName,
                                                const void* owner);
    TDaneTeksturyObiektu* FindListedFloorTexture(int kind, int wallIndex, const std::string& layerName);
    TLoadedTileTextureListItem* FindNextListedInsert(TLoadedTileTextureListItem* previous, int wallIndex,
                                                     const std::string& zoneName, TTile** tile);
    // The inserted-tiles part alone; false for a null stream.
    bool SaveInsertedWallTiles(TStream* stream);
    // Reads saved bytes back as LoadProject would, changing nothing; the
    // reason they would not open (as LastSaveRefusal), or empty.
    QString SavedBytesRefusal(TStream& bytes);
    // The texture record of the walls' ("SCIANA") or the floor's ("PODLOGA")
    // collection whose file name (folder left out, ASCII case ignored) is the
    // given one; null (empty name) for another object or no match. The id is
    // not used.
    std::string GetSurfaceTextureName(const std::string& objectName, const std::string& textureFileName,
                                      int textureId);
    TDaneTeksturyObiektu* FindSurfaceTextureByFileName(const std::string& objectName,
                                                       const std::string& textureFileName);
    // Told (GUI thread) whenever a load has replaced the schemes.
    void SetColorSchemesListener(std::function<void()> listener);
    float GetWallsScale();
    // The document's one pseudo-random generator (free-position searches).
    std::mt19937& Random() override { return random; }
    void SeedRandom(std::uint32_t seed) { random.seed(seed); }
    // Where each element of the current list stands and how it is turned,
    // sized and flipped, as bits: two equal states mean nothing of the
    // list's elements changed (the element of a catalogue drag is in no list).
    std::vector<std::uint32_t> PlacedElementsState() override;
};

// The document's state of a placed element.
class TDocumentElementState : public TPlacedElementAttachment {
public:
    std::uint8_t OutOfPlace = 0;
    std::uint8_t ManuallyRotated = 0;
    std::int32_t DrawOrder = 0;
    std::unique_ptr<TWallOpening> Opening;  // for elements set into a wall
    // Whether the designer flipped it across the room; it changes only
    // through TObjectsManager::SetElementFlipped.
    bool Flipped() const { return flipped != 0; }

private:
    friend class TObjectsManager;
    std::uint8_t flipped = 0;
};
