#pragma once
// TDocumentScene: what the document shows of itself in the 3D view.
//
// It owns the renderer of the 3D view (and through it the meshes of the
// scene list), the view state the renderer draws from (scene mode, view
// modes, selection, scene list, room figures), and keeps the floor's and the
// ceiling's meshes and what a rebuild needs to remember: whether the scene
// is built, the floor polygons the floor was last tessellated from, and the
// textures that could not be applied. The document (TObjectsManager) builds
// the meshes from the room and hands them here; the walls and the elements
// keep plain pointers to their own meshes.
//
// Ownership: a mesh added (Add) belongs to the renderer's scene; Drop takes
// one out and frees it, or frees a mesh that never reached a scene, unless
// the other mode's list (kept while the cupboard designer shows its own)
// still holds it. A mesh that goes takes the selection along (TViewState).
//
// Threads: GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "geometry/Punkt.h"
#include "view3d/ViewState.h"

class TMyOpenGL;
class TObject3D;

class TDocumentScene {
public:
    TDocumentScene();
    ~TDocumentScene();
    TDocumentScene(const TDocumentScene&) = delete;
    TDocumentScene& operator=(const TDocumentScene&) = delete;

    // ---- the renderer and what it draws from ----
    TMyOpenGL* Renderer() const { return renderer.get(); }
    // Puts a renderer in (null: none); the view state is left as a new view
    // starts, and what the renderer showed so far moves into it. The old
    // renderer goes with its meshes: the caller makes sure nothing points
    // into them any more.
    void SetRenderer(std::unique_ptr<TMyOpenGL> replacement);
    TViewState& State() { return state; }
    const TViewState& State() const { return state; }

    // ---- meshes ----
    // Registers a mesh with the renderer, which takes it; its position in
    // the current list, -1 when not taken (no renderer; a wall or floor in
    // the designer's mode), and then the caller keeps it.
    int Add(TObject3D* mesh);
    // Takes a mesh out of the scene and frees it; see above. Null is ignored.
    void Drop(TObject3D* mesh);
    // Drop for each, the current list passed over once for all of them.
    void Drop(const std::vector<TObject3D*>& meshes);
    // Whether the mesh is in the view's own scene list (not the designer's).
    bool InSceneList(const TObject3D* mesh) const;
    // The lowest picking base of the current list (-1 when empty or without
    // a renderer): what the first mesh added since the last Clear got.
    int FirstPickingBase() const;
    // Every mesh of the view's own list goes (the renderer frees them), with
    // the floor and the ceiling; nothing is built any more.
    void Clear();

    TObject3D* Floor() const { return floor; }
    TObject3D* Ceiling() const { return ceiling; }
    void SetFloor(TObject3D* mesh) { floor = mesh; }
    void SetCeiling(TObject3D* mesh) { ceiling = mesh; }
    // The floor polygons the floor and ceiling were last tessellated from.
    const std::vector<std::vector<Point3>>& TessellatedFrom() const { return tessellatedPolygons; }
    void SetTessellatedFrom(std::vector<std::vector<Point3>> polygons) { tessellatedPolygons = std::move(polygons); }

    // Whether the scene stands for the room as it is (RebuildScene ran since
    // the room was cleared or opened).
    bool Built() const { return built; }
    void SetBuilt(bool value) { built = value; }
    // Whether the view shows the lighting view's picture (no ordinary frame since).
    bool LitViewShown() const { return litViewShown; }
    void SetLitViewShown(bool value) { litViewShown = value; }

    // ---- a rebuild and its texture failures ----
    // Set while a rebuild runs: the outermost one starts the list of
    // failures and reports them once at its end.
    bool InRebuild() const { return rebuilding; }
    void SetRebuilding(bool value) { rebuilding = value; }
    void ClearTextureFailures() { textureFailures.clear(); }
    // One entry per texture, however many surfaces wanted it.
    void NoteTextureFailure(const std::string& what);
    const std::vector<std::string>& TextureFailures() const { return textureFailures; }

private:
    // Declared before the renderer, which reads it until it goes.
    TViewState state;
    std::unique_ptr<TMyOpenGL> renderer;
    TObject3D* floor = nullptr;    // in the renderer's scene
    TObject3D* ceiling = nullptr;  // in the renderer's scene
    std::vector<std::vector<Point3>> tessellatedPolygons;
    bool built = false;
    bool litViewShown = false;
    bool rebuilding = false;
    std::vector<std::string> textureFailures;
};
