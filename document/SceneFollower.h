#pragma once
// TSceneFollower: what the 3D view and the plan view show of the project,
// and how it follows the model: the renderer and its view state, the scene
// made again after an edit (RebuildSceneIfDue, which the main window's
// ModelFollowUp calls when told of a change), files that came later, the
// plan's frame (the room keeps every place in its own millimetres; the plan
// view fits its regions to the walls) and the camera. The document
// (TObjectsManager) implements it; what only shows or follows the room holds
// this and nothing more of the document.
//
// GUI thread only; the operations that draw, pick or rebuild need the
// renderer.

#include <chrono>
#include <cstdint>

#include "document/DocumentScene.h"
#include "geometry/Punkt.h"
#include "view3d/ViewState.h"

class TDocumentHost;
class TElementEx;
class TMyOpenGL;
class TObjectsManager;

// The record TWalls::UpdateRegions requires to be present; nothing reads it.
struct TViewRecord {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

class TSceneFollower {
public:

    // ---- The renderer and what it draws from ----
    virtual TMyOpenGL* GetRenderer() const = 0;
    // What the document shows in the 3D view: the renderer, the view state,
    // the floor's and ceiling's meshes (document/DocumentScene.h).
    virtual TDocumentScene& Scene() = 0;
    virtual const TDocumentScene& Scene() const = 0;
    // Asks the host for a frame (TDocumentHost::RequestRepaint); the
    // document never draws a frame itself.
    virtual void RequestRepaint() = 0;
    virtual void SetViewMode(TSceneMode mode) = 0;

    // ---- The scene made again after the model changed ----
    // Makes the meshes of what needs them again (every wall, the floor and
    // ceiling when their polygons changed, the elements marked), keeping the
    // selection on what it selected.
    virtual void RebuildScene() = 0;
    // An edit that changes the room and leaves its meshes to the follow-up
    // of the change (the main window's ModelFollowUp) marks the rebuild due
    // before it tells; this rebuilds then, and says whether it did. The
    // edits that do so: placing, deleting, moving, turning, raising and
    // flipping elements, adding and deleting walls, a band's heights or
    // angles changed, a decorative tile's layer taken off.
    virtual bool SceneRebuildDue() const = 0;
    virtual bool RebuildSceneIfDue() = 0;
    // RebuildScene where a wall whose mesh was made for it as it stands
    // keeps that mesh (an open has just made them with the textures of its
    // room).
    virtual void RebuildSceneKeepingFittingWalls() = 0;

    // ---- Files that came later ----
    // What the fetched-later listeners hear (catalogue/CatalogueDownloads.h),
    // the one way such files reach the room: the pictures go into the
    // textures that stood in for them (whatever shows those needs nothing
    // more), every tiled surface (wall zone, floor layer, element layer)
    // whose tile's picture came shows its tile as it was laid (angle, grout,
    // grout colour), and only what used a file that came is made again: the
    // walls whose zones or inserted tiles got their pictures, and the meshes
    // of the elements that have none (their model came). GUI thread; nothing
    // without a renderer.
    virtual void TakeArrivedFiles() = 0;
    // The same in slices: the surfaces at once, then the element meshes a
    // few at a time until `until` (at least one each call); true once all
    // are made, else GoOnTakingArrivedFiles makes more, on a later turn of
    // the event loop (the scene is whole meanwhile, its elements without a
    // mesh not drawn yet). Files that come meanwhile begin it again.
    virtual bool TakeArrivedFiles(std::chrono::steady_clock::time_point until) = 0;
    virtual bool GoOnTakingArrivedFiles(std::chrono::steady_clock::time_point until) = 0;
    // Element meshes are still to be made for files that came.
    virtual bool TakingArrivedFiles() const = 0;
    // Whether the files taken since the last arrivals were all taken in
    // changed anything the room shows (a picture into a texture, a surface,
    // a wall, an element's mesh). A file nothing uses yet (a colour scheme's
    // picture fetched ahead) changes nothing, and there is nothing to draw.
    virtual bool ArrivedFilesChangedRoom() const = 0;

    // ---- The plan frame and the plan view ----
    // The plan's hit regions made anew for the walls as they stand (the
    // plan tools, a new room and an open call it after walls change). The
    // places stay where they are: no change of the walls moves them.
    virtual void FitViewToWalls() = 0;
    virtual Punkt PlanToWorldPoint(float px, float py) = 0;
    virtual void WorldToPlanPoint(const Punkt& p, float& px, float& py) const = 0;
    // The plan frame of the element list shown (TDocumentModel::PlanOffsetX):
    // the room's own, or the cupboard designer's room's while it shows.
    virtual void UpdatePlanOffsets() = 0;
    // Made by the main window when the 3D view is first set up.
    virtual void CreateViewRecord() = 0;
    // The record the walls' plan regions are computed into (CreateViewRecord); null before.
    virtual TViewRecord* ViewRecord() const = 0;

    // ---- The camera ----
    void SetCameraPivotToElement(TElementEx* element);
    bool SceneHasLights();
    // Bounded: after a fixed number of steps the point becomes the room centre.
    virtual void FindFreeCameraPosition(float& x, float& y) = 0;

    // ---- The main window, as the document reaches it (document/DocumentHost.h) ----
    virtual TDocumentHost* GetHost() const = 0;

private:
    // Only the document derives from it. A function of the face's own (one
    // declared here without "virtual") has its body in the document's file
    // of its concern and works on the document through this, which reaches
    // the document's private parts.
    friend class TObjectsManager;
    TSceneFollower() = default;
    ~TSceneFollower() = default;
    TObjectsManager& Document();
};
