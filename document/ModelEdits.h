#pragma once
// TModelEdits: the changes a command makes to the project. Each is an edit
// of the model that marks the project modified and tells the model's
// observers once (TModelEdit in document/DocumentModel.h); what the scene
// shows follows the change without the command asking (the main window's
// ModelFollowUp). The document (TObjectsManager) implements it; a command
// that changes the room holds this and nothing more of the document.
//
// GUI thread only.

#include <cstdint>
#include <string>

#include "document/SurfaceRef.h"

class ColorScheme;
class TDaneTeksturyObiektu;
class TDocumentModel;
class TElement;
class TElementEx;
class TModelObserver;
class TObjectsManager;
class TTeksturaElementu;
class TTile;
class TWallSegment;
class TWalls;
struct Point3;

// What ended a raise or lower of an element (TModelEdits::StepElementHeight).
enum class TElementHeightStop {
    Budget,     // moved the whole way
    Floor,      // lowered onto the floor
    Collision,  // stopped below or above another element
};

// What the tile layout window's OK lays on a wall
// (TModelEdits::ApplyWallTileLayout); [0..2] are the bottom, middle and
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

class TModelEdits {
public:

    // ---- What the model is and who hears of its changes ----
    // The project itself (document/DocumentModel.h), to read: only the
    // document changes it, through the operations below, each an edit that
    // tells.
    virtual const TDocumentModel& Model() const = 0;
    // Who follows the model's changes (document/ModelObserver.h).
    virtual void AddObserver(TModelObserver* observer) = 0;
    virtual void RemoveObserver(TModelObserver* observer) = 0;
    // The project's modified flag. The document marks it itself wherever it
    // changes what a saved project holds (elements added, deleted, moved,
    // raised, turned or flipped, walls added and deleted, bands, tiles laid,
    // dropped and laid out, decorative tiles, materials and colours, colour
    // schemes, the room's walls): every edit of the model does, through
    // TDocumentModel::Edit; no command marks it. Only new, open and save
    // clear it.
    virtual void ClearModified() = 0;
    virtual bool Modified() const = 0;

    // ---- The project as a whole and its walls ----
    virtual void ClearProject() = 0;
    // The room's walls, read only; made (empty) on the first ask. A
    // replacement takes the place of the walls as a whole (the new room,
    // an opened project's), the plan fitted to them: one change
    // (TModelChange::Walls); the document owns it then.
    virtual const TWalls* GetWalls(TWalls* replacement) = 0;
    virtual const TWalls* GetWalls() = 0;

    // ---- Elements ----
    // An element placed (with the designer's backing), or deleted (with the
    // designer's parts connected to it), tells once (TModelChange::Elements),
    // its scene left to the follow-up; a place the checks refuse tells no one.
    // The element of a catalogue drag dropped (fromDrag) settles the
    // designer's parts too (relations, loose parts: RemoveUnattachedCupboard);
    // null when it went again.
    virtual TElementEx* AddElement(TElement* catalogueElement, bool fromDrag, bool withChecks) = 0;
    virtual bool DeleteElement(TElementEx* element) = 0;
    // Raises (direction > 0) or lowers the element's elevation by up to
    // 20 mm, in 5 mm steps and, once one collides, 1 mm steps; never below
    // the floor nor into another element. When the elevation changed, it is
    // carried into the element's mesh and the wall it stands in, the
    // project is marked modified and the change told
    // (TModelChange::Placement), the rest of the scene left to the
    // follow-up; an element that did not move tells no one.
    virtual TElementHeightStop StepElementHeight(TElementEx* element, int direction) = 0;
    // Turns the element by whole degrees (kept within 0..360), unless it is
    // null or of order kind 3, as turned by hand; when its angle changed,
    // marks the project modified and tells (TModelChange::Placement), its
    // mesh left to the follow-up.
    void RotateElement(TElementEx* element, int degrees);
    // The one place an element's flipped state changes (the cupboard
    // designer's flip): marks the project modified and tells when it changed.
    virtual void SetElementFlipped(TElementEx* element, bool flipped) = 0;
    // The mouse let go of what it dragged: the element of a catalogue drag
    // goes, and in the cupboard designer the parts settle: their relations
    // are made anew, a part standing where another of its kind stands goes,
    // and so do loose parts. One change, told once.
    virtual void FinishDrag() = 0;

    // ---- Walls and bands ----
    // A wall added (with its bands, and the scheme's finishes when asked)
    // or deleted tells once (TModelChange::Walls), its scene left to the
    // follow-up.
    virtual TWallSegment* AddWall(const Point3& start, const Point3& end, bool splitFlag, double thickness,
                          double height, int groupId, bool applyScheme) = 0;
    virtual void DeleteWall(TWallSegment* wall) = 0;
    // DeleteWall, then the halves of a wall it had cut become one wall
    // again (a drawn or dividing wall deleted); one change.
    virtual void DeleteWallMergingHalves(TWallSegment* wall) = 0;
    // The wall's band heights (null: kept) and tile angles; a change marks
    // the project modified and tells (TModelChange::SurfaceFinish), the
    // wall's mesh left to the follow-up.
    virtual void SetWallBands(TWallSegment* wall, float* bottomHeight, float* decorHeight, int angle0,
                      int angle1, int angle2) = 0;
    // The bands on every wall of the scene, the scene made again; one change.
    virtual void SetBandsOnAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1, float angle2) = 0;
    // The band heights new walls get (TDocumentModel::SetDefaultBandHeights).
    virtual void SetDefaultBandHeights(int bottom, int decor) = 0;
    // The floor mirror's reflection factor (TDocumentModel::SetReflectionFactor).
    virtual void SetReflectionFactor(float factor) = 0;
    // Band heights and angles and the tiles' grout on every wall of the
    // scene; the scene is rebuilt once, at the end, and the change told once
    // (TModelChange::SurfaceFinish) when the scene has walls.
    virtual void ApplyTilePropertiesToAllWalls(int bottomHeight, int decorHeight, float angle0, float angle1,
                                       float angle2, float groutWidth0, float groutWidth1,
                                       float groutWidth2, int groutColour0, int groutColour1,
                                       int groutColour2) = 0;
    // The scheme's bands on every wall, its band heights for new walls and
    // its finishes (null: none), the scene made again; one change
    // (TModelChange::SurfaceFinish) unless neither it nor the last one is.
    virtual void ApplyColorScheme(ColorScheme* scheme) = 0;

    // ---- Finishes and tiles on what a person points at ----
    // A paint or wallpaper of the walls' collection on a wall zone (the
    // surface's layer, whose name is the zone's key): only one the walls
    // offer for that zone, by texture name. It replaces the zone's tiles and
    // decorative tiles; marks the project modified. False when the zone does
    // not take it (nothing changed).
    virtual bool PaintWallZone(const TSurfaceRef& zone, const TTeksturaElementu& paint) = 0;
    // A plain colour (0..255 each) on the surface's layer: marks the
    // project modified, selects that layer and tells once
    // (TModelChange::SurfaceFinish); the follow-up's rebuild keeps the
    // selection on the mesh that stands for the layer then. Nothing without
    // a renderer or a layer.
    virtual void SetElementLayerColour(const TSurfaceRef& layer, int red, int green, int blue) = 0;
    // An element's colour variant (entry, named as the layer or for every
    // layer) on the surface's layer, and with everyElement on every
    // element's layer of that layer's name; marks the project modified and
    // rebuilds the scene. False when the surface is no element's (nothing
    // follows then; the variant is on the layer all the same).
    virtual bool ApplyColourVariant(const TSurfaceRef& layer, TDaneTeksturyObiektu* entry, bool everyElement) = 0;
    // A material of the project's collection (by texture name) on the
    // surface's layer (a floor zone, a door's floor on a wall, an element's
    // layer), replacing its tiles; marks the project modified, and the
    // elements whose models took it are made again (RebuildMarkedElements).
    // False when the collection lacks it or the layer is not there.
    virtual bool PaintLayer(const TSurfaceRef& layer, const TTeksturaElementu& paint) = 0;
    // Only a tile insert's layer (the surface's layer on a wall) is taken
    // off the wall (and destroyed); the change is told, the wall's mesh left
    // to the follow-up.
    virtual void DeleteWallTileLayer(const TSurfaceRef& insert) = 0;
    // One decorative tile (the surface's layer) taken out of its mesh; the
    // project is marked modified and the change told
    // (TModelChange::SurfaceFinish) when it went. Nothing is drawn.
    virtual bool DeleteTileInsert(const TSurfaceRef& insert) = 0;
    // A single tile put into cell (row, column) of the tile grid of a wall
    // zone (the surface's layer, a zone that carries tiles): a decorative
    // tile of the tile's size (turned across on a band laid at 90 degrees),
    // textured as the zone. Marks the project modified and asks for a frame;
    // false when nothing was put in (no grid, the zone has no tile, a cell
    // outside the grid).
    virtual bool InsertTileIntoCell(const TSurfaceRef& zone, int row, int column, TTile* tile) = 0;
    // A single tile dropped at view pixel (x, y) on a wall zone (a zone, not
    // a decorative tile): into the grid cell under the point
    // (TPlacement::PickTileGridCell), unless the zone shows that tile
    // already. As InsertTileIntoCell; false when nothing was put in.
    virtual bool InsertTileAtPoint(const TSurfaceRef& zone, int x, int y, TTile* tile) = 0;
    // A tile dropped on a decorative tile (the surface's layer): the zone's
    // own tile takes it out; another tile replaces it, in a layer of its own
    // in the same cell when its size differs (a selection of that layer goes
    // to the new one), keeping the grout the old tile showed. Marks the
    // project modified and asks for a frame when it changed anything; false
    // when nothing changed (the same tile again, not a decorative tile).
    virtual bool ReplaceTileInsert(const TSurfaceRef& insert, TTile* tile) = 0;
    // A tile dropped on a layer of a wall or of the floor as a whole: on a
    // decorative tile as ReplaceTileInsert; on a zone the tile is laid over
    // it (ApplyTileToObjectLayer; a floor zone keeps the angle its tiles
    // were turned to, and bandAngles go to a wall's band), and a tile of
    // another size than the zone's takes the zone's decorative tiles out.
    // Marks the project modified when it changed the room, not when it did
    // not (another surface, no such layer, the same decorative tile again).
    virtual void DropTileOnSurface(const TSurfaceRef& surface, TTile* tile, const float* bandAngles) = 0;
    // The tile layout window's OK on a wall still in the room: its bands'
    // heights and angles, each band's tile again with the band's grout, the
    // grids and decorative tiles fitted to the new bands, the scene rebuilt
    // and a frame asked for; with allWalls the same on every wall
    // (ApplyTilePropertiesToAllWalls). Marks the project modified and tells
    // once (TModelChange::SurfaceFinish); false, changing nothing, when the
    // room has the wall no more.
    virtual bool ApplyWallTileLayout(TWallSegment* wall, const TWallTileLayout& layout) = 0;
    // The same on a tiled zone of the floor: the tile again, its texture
    // keyed by keyAngle and the grout, turned to `angle`; every element's
    // layer of the zone's name takes it too. On an element's layer it is
    // the layout of the zone the layer shows (LayoutZoneOf). Marks the
    // project modified and tells once; false, changing nothing, when there
    // is no such zone.
    virtual bool ApplyZoneTileLayout(const TSurfaceRef& zone, TTile* tile, std::int32_t keyAngle, float angle, int grout,
                             std::int32_t groutColour) = 0;
    // Turns the texture on the surface's layer to `angle` degrees; a floor
    // zone keeps the angle in the floor's polygon. Marks the project
    // modified and tells (TModelChange::SurfaceFinish); nothing without a
    // renderer or a layer.
    virtual void SetLayerTileAngle(const TSurfaceRef& layer, float angle) = 0;

    // ---- The cupboard designer's parts ----
    // In the cupboard designer only: flips the part and the parts the
    // designer flips with it (asNeighbour: as its neighbour's flip); one
    // change (TModelChange::Placement) when any of them moved.
    virtual void FlipCupboard(TElementEx* element, bool asNeighbour) = 0;
    // In the cupboard designer only: the parts related to the element moved
    // by the same offset (plan units); one change (TModelChange::Placement)
    // when any of them moved.
    virtual void MoveRelatedElements(TElementEx* element, float dx, float dy, float dz) = 0;

private:
    // Only the document derives from it. A function of the face's own (one
    // declared here without "virtual") has its body in the document's file
    // of its concern and works on the document through this, which reaches
    // the document's private parts.
    friend class TObjectsManager;
    TModelEdits() = default;
    ~TModelEdits() = default;
    TObjectsManager& Document();
};
