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
// Everyone else reaches it through three faces, each in a header of its own
// that includes neither of the others (a command includes the ones it uses,
// and this header is left to what makes and wires the document):
//   TModelEdits       document/ModelEdits.h       the changes a command makes
//   TSceneFollower    document/SceneFollower.h    the scene and plan view that
//                                                 follow them, the camera
//   TCommandServices  document/CommandServices.h  catalogue, selection, what a
//                                                 person points at, project
//                                                 file, reports, colour schemes
// The document implements them privately and hands them out (Edits(),
// SceneFollower(), Services(); DocumentFaces.h to a file that only declares
// the document). A function a face adds may be the face's own, with no line
// here (see the faces' Document()).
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
#include "document/CommandServices.h"
#include "document/ColorSchemeDownload.h"
#include "document/CupboardHooks.h"
#include "document/DocumentHost.h"
#include "document/DocumentModel.h"
#include "document/ElementMeshPass.h"
#include "document/InWallPass.h"
#include "document/ModelEdits.h"
#include "document/WallMeshPass.h"
#include "document/DocumentScene.h"
#include "document/ProjectFile.h"
#include "document/SurfaceRef.h"
#include "document/Placement.h"
#include "document/PlacementView.h"
#include "document/SceneFollower.h"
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

// The hint that names the elements waiting for their models (%1 the names).
inline constexpr int kTextElementsWaitForModels = 470;
// The hint that names the elements whose models the server did not send, and
// says what asks for them again (%1 the names).
inline constexpr int kTextElementModelsNotSent = 471;
// The hint that names the pictures the server did not send, and says what
// asks for them again (%1 their file names).
inline constexpr int kTextPicturesNotSent = 475;

// State of a placed element that only the document reads and writes; kept in
// the element's attachment (see DocumentStateOf).
class TDocumentElementState;

class TObjectsManager : public TViewDocument,
                        public TWallsBlockHost,
                        public TModelEdits,
                        public TSceneFollower,
                        public TCommandServices,
                        private TPlacementDocument {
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
    void SetHost(TDocumentHost* host) { this->host = host; }
    // How the cupboard designer is made on the first switch to the designer's scene.
    using CupboardsFactory =
        std::function<std::unique_ptr<TDocumentCupboardHooks>(TObjectsManager&, TMyOpenGL&)>;
    static void SetCupboardsFactory(CupboardsFactory factory);
    // The designer, made through the factory when there is none yet (the
    // first switch to the designer's scene); null without a renderer or a factory.
    TDocumentCupboardHooks* EnsureCupboards();
    // The faces the commands use (document/DocumentFaces.h hands them to a
    // class that only declares the document): what the main window, the
    // cupboard designer and the tests call on the document besides making,
    // opening and saving it goes through them.
    TModelEdits& Edits() { return *this; }
    TSceneFollower& SceneFollower() { return *this; }
    TCommandServices& Services() { return *this; }
    const TModelEdits& Edits() const { return *this; }
    const TSceneFollower& SceneFollower() const { return *this; }
    const TCommandServices& Services() const { return *this; }


    // ======== element list and selection (ObjectsManager.cpp) ========
    TElementEx* FindElementByObject3D(TObject3D* object) override;
    // The document's own state of an element, made on first use.
    static TDocumentElementState& DocumentStateOf(TElementEx* element);
    // The wall opening standing for an element set into a wall (door, window):
    // what the walls' Openings lists hold. Made on first use and kept up to
    // date with the element's position and sizes.
    static TWallOpening* ElementOpening(TElementEx* element);

    // ======== placement (document/Placement.h) ========

    // ======== in-wall elements (Collisions.cpp) ========
    // The elements set into walls (doors, windows): every wall they overlap
    // lists their openings.
    void AssignInWallElementsToWalls();
    // The same a few elements at a time (the walls as they are when it
    // begins): false while some are left. The walls and elements must stay
    // as they are between the calls.
    bool AssignInWallElementsToWalls(std::chrono::steady_clock::time_point until, TInWallPass& pass);
    void AssignElementToWalls(TElementEx* element) override;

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
    void RemoveUnattachedCupboard();
    TDocumentCupboardHooks* GetCupboards() const override { return cupboards.get(); }

    // ======== scene rebuild (SceneRebuild.cpp) ========
    Punkt ComputeRoomCentre();
    // The centre and the floor area into the view state; every rebuild of
    // the room's scene does it at its end.
    void ComputeRoomCentreAndFloorArea();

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

    // ======== element materials (ElementMaterials.cpp) ========
    // A finish (the record) on the layers of that name of one placed
    // element, or of every one when element is null, in their looks and
    // meshes: marks the project modified and tells once
    // (TModelChange::SurfaceFinish) when there is such an element; its mesh
    // is made again with the follow-up's rebuild.
    void SetElementLayerTexture(TElementEx* element, const std::string& layerName,
                                TDaneTeksturyObiektu* record);

    // ======== tile layers on walls, inserted tiles (ObjectsManagerTiles.cpp) ========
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

    // ======== wall editing (ObjectsManagerWalls.cpp) ========
    TWallSegment* FindWallByObject3D(TObject3D* mesh);

    // ======== project file (ProjectFile.cpp; the format in document/ProjectFile.h) ========
    // Writes the whole project (the room's elements, not the cupboard list)
    // from the stream's start; the scene must be built, and `thumbnail` set
    // when the file is to carry one. False for a null stream or one that
    // cannot take the bytes.
    bool SaveProject(TStream* stream);

    // ======== report data (ReportData.cpp) ========
    static constexpr int kFootprintSamplingStep = 10;

    // The shop relations live with the report (reports/ShopRelations.h).


private:
    // ======== what the 3D view asks (TViewDocument) ========
    void ClearLitViewShown() override { scene.SetLitViewShown(false); }
    bool GetDraggedFootprintBox(int box[4]) override;
    bool GetSelectedFootprintBox(int box[4]) override;

    // ======== what the walls ask (TWallsBlockHost; WallZones.cpp) ========
    TTeksturaElementu* FindWallTextureByName(const std::string& code) override;
    TTeksturaElementu* FindTextureByFileName(const std::string& path) override;
    std::vector<std::string> WallZoneKeys() const override;

    // The faces' functions the document implements, one line each; what they
    // do is said in the faces.
    // ======== TModelEdits (document/ModelEdits.h) ========
    const TDocumentModel& Model() const override { return project; }
    void AddObserver(TModelObserver* observer) override { project.AddObserver(observer); }
    void RemoveObserver(TModelObserver* observer) override { project.RemoveObserver(observer); }
    void ClearModified() override { project.ClearModified(); }
    bool Modified() const override { return project.Modified(); }
    void ClearProject() override;
    const TWalls* GetWalls(TWalls* replacement) override;
    const TWalls* GetWalls() override { return GetWalls(nullptr); }
    TElementEx* AddElement(TElement* catalogueElement, bool fromDrag, bool withChecks) override;
    bool DeleteElement(TElementEx* element) override;
    TElementHeightStop StepElementHeight(TElementEx* element, int direction) override;
    void SetElementFlipped(TElementEx* element, bool flipped) override;
    void FinishDrag() override;
    TWallSegment* AddWall(const Point3& start, const Point3& end, bool splitFlag, double thickness,
                          double height, int groupId, bool applyScheme) override;
    void DeleteWall(TWallSegment* wall) override;
    void DeleteWallMergingHalves(TWallSegment* wall) override;
    void SetWallBands(TWallSegment* wall, float* bottomHeight, float* decorHeight, int angle0,
                      int angle1, int angle2) override;
    void SetBandsOnAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1, float angle2) override;
    void SetDefaultBandHeights(int bottom, int decor) override;
    void SetReflectionFactor(float factor) override { project.SetReflectionFactor(factor); }
    void ApplyTilePropertiesToAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1,
                                       float angle2, float groutWidth0, float groutWidth1,
                                       float groutWidth2, int groutColour0, int groutColour1,
                                       int groutColour2) override;
    void ApplyColorScheme(ColorScheme* scheme) override;
    bool PaintWallZone(const TSurfaceRef& zone, const TTeksturaElementu& paint) override;
    void SetElementLayerColour(const TSurfaceRef& layer, int red, int green, int blue) override;
    bool ApplyColourVariant(const TSurfaceRef& layer, TDaneTeksturyObiektu* entry, bool everyElement) override;
    bool PaintLayer(const TSurfaceRef& layer, const TTeksturaElementu& paint) override;
    void DeleteWallTileLayer(const TSurfaceRef& insert) override;
    bool DeleteTileInsert(const TSurfaceRef& insert) override;
    bool InsertTileIntoCell(const TSurfaceRef& zone, int row, int column, TTile* tile) override;
    bool InsertTileAtPoint(const TSurfaceRef& zone, int x, int y, TTile* tile) override;
    bool ReplaceTileInsert(const TSurfaceRef& insert, TTile* tile) override;
    void DropTileOnSurface(const TSurfaceRef& surface, TTile* tile, const float* bandAngles) override;
    bool ApplyWallTileLayout(TWallSegment* wall, const TWallTileLayout& layout) override;
    bool ApplyZoneTileLayout(const TSurfaceRef& zone, TTile* tile, std::int32_t keyAngle, float angle, int grout,
                             std::int32_t groutColour) override;
    void SetLayerTileAngle(const TSurfaceRef& layer, float angle) override;
    void FlipCupboard(TElementEx* element, bool asNeighbour) override;
    void MoveRelatedElements(TElementEx* element, float dx, float dy, float dz) override;

    // ======== TSceneFollower (document/SceneFollower.h) ========
    TMyOpenGL* GetRenderer() const override { return scene.Renderer(); }
    TDocumentScene& Scene() override { return scene; }
    const TDocumentScene& Scene() const override { return scene; }
    void RequestRepaint() override;
    void SetViewMode(TSceneMode mode) override;
    void RebuildScene() override;
    bool SceneRebuildDue() const override { return project.RebuildDue(); }
    bool RebuildSceneIfDue() override;
    void RebuildSceneKeepingFittingWalls() override;
    void TakeArrivedFiles() override;
    bool TakeArrivedFiles(std::chrono::steady_clock::time_point until) override;
    bool GoOnTakingArrivedFiles(std::chrono::steady_clock::time_point until) override;
    bool TakingArrivedFiles() const override { return arrivalPending; }
    bool ArrivedFilesChangedRoom() const override { return arrivalChanged; }
    void FitViewToWalls() override;
    Punkt PlanToWorldPoint(float px, float py) override;
    void WorldToPlanPoint(const Punkt& p, float& px, float& py) const override;
    void UpdatePlanOffsets() override;
    void CreateViewRecord() override;
    TViewRecord* ViewRecord() const override { return viewRecord.get(); }
    void FindFreeCameraPosition(float& x, float& y) override;
    TDocumentHost* GetHost() const override { return host; }

    // ======== TCommandServices (document/CommandServices.h) ========
    TElemBase* GetElementDatabase() const override { return project.ElementBase(); }
    std::unique_ptr<TElementLista> FindElements(const std::string& producer, const std::string& groupIds) override;
    std::unique_ptr<TElementLista> FindElementsInPriceRange(const std::string& producer,
                                                            const std::string& groupIds,
                                                            float minPrice, float maxPrice) override;
    TCategoryList* GetCategoryList(bool ordered) override;
    void ReleaseUnusedCatalogueModels() override;
    TElementLista* GetCurrentElementList() override;
    TElementEx* DraggedElement() const override { return draggedElement.get(); }
    TElementEx* GetSelectedElement() override;
    TWallSegment* GetSelectedWall() override;
    void DeselectAll() override;
    void SetSelected(TElementEx* element) override;
    bool InCupboardMode() const override;
    TSurfaceRef PickSurface(int x, int y) override;
    TSurfaceRef SelectedSurface() override;
    TElementId ElementId(TElementEx* element) override;
    TElementEx* ElementWithId(TElementId id) override;
    TElementEx* ElementOfSurface(const TSurfaceRef& surface) override;
    TTile* TileOfSurface(const TSurfaceRef& surface, const std::string& zoneName) override;
    TTileAndTextureParameters* SurfaceTileRecord(const TSurfaceRef& layer) override;
    float SurfaceFloorTileAngle(const TSurfaceRef& layer) override;
    TSurfaceRef LayoutZoneOf(const TSurfaceRef& surface) override;
    bool LayoutOnAnotherLayer(const TSurfaceRef& surface) override;
    void GetWallBands(TWallSegment* wall, int* bottom, int* decor, int* top, int* height,
                      int* angle0, int* angle1, int* angle2) override;
    TRelatedElements GetRelatedElements(TElementEx* element) override;
    bool IsRelatedToBaseCupboard(TElementEx* element) override;
    TElementEx* GetRelatedOwner(TElementEx* element) override;
    void SetAcceptDatabaseMismatch(bool value) override { project.SetAcceptDatabaseMismatch(value); }
    bool SaveProjectToFile(const std::filesystem::path& file) override;
    const QString& LastSaveRefusal() const override { return project.LastSaveRefusal(); }
    int LoadProject(TStream* stream) override;
    TProjectReadContext ProjectReadContext() const override;
    int ApplyProject(TProjectFileRead read) override;
    const TProjectLoadReport& LastProjectLoad() const override { return project.LastProjectLoad(); }
    void MakeTilesReport() override;
    std::vector<TTexturesReport> MakeTexturesReport() override;
    double GetFreeFloorArea(bool subtract) override;
    bool DownloadColorSchemesWithProgress() override;
    bool ColorSchemesLoading() const override;
    int ColorSchemeCount() const override { return static_cast<int>(colorSchemes.size()); }
    ColorScheme* GetColorScheme(int index) const override;
    void FetchColorSchemePictures() override;
    void SetElementDatabase(std::unique_ptr<TElemBase> database) override;
    void PrepareUserObjectModel(TElement* catalogueElement, const std::string& modelFile) override;
    TPlacement& Placement() override { return placement; }
    const TPlacement& Placement() const override { return placement; }
    void CreateTemporaryElement(TElement* catalogueElement) override;
    void TakeDraggedElementOutOfWalls() override;
    void DeleteTemporaryElement() override;
    void RemoveElementFromWalls(TElementEx* element) override;
    void SetElementMovedByHand(bool moving) override;
    TTileTexture* GetLayerTileTexture(TObject3D* mesh, TObject3DLayer* layer,
                                      TTileAndTextureParameters** record, bool wantTexture,
                                      TTile* tile) override;
    TTileAndTextureParameters* GetFloorLayerTile(int index) override;
    int GetFloorTileKind() override;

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
    // more as the room asks for them. With anotherRoom (built or opened),
    // what it asks for goes before what the room left still waits for.
    void RoomNeedsItsFilesAnew(bool anotherRoom);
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
    // The faces' own functions work on the document's parts.
    friend class TModelEdits;
    friend class TSceneFollower;
    friend class TCommandServices;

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
    // ApplyTextureToWallZone once the walls' record of the texture for the
    // zone is found.
    void PutWallZoneFinish(TObject3D* wallMesh, const std::string& zone, TDaneTeksturyObiektu* record);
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
