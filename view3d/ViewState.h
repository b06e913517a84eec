#pragma once
// TViewState: what the 3D view shows, how, and what is selected in it.
//
// The project document's scene owns one (TDocumentScene::State) and hands it to
// the renderer, which draws from it: the scene mode, the selected object and
// face, the scene list and the room figures the view shows. A renderer that
// has not been handed one (the view's own tests) uses one of its own.
//
// The modes and the selection change only through the setters here, and
// every change is told to the observers (the main window's panels: the
// surface panel shows the controls for what is selected, the view band
// follows the modes). Nothing here draws: a change is shown by the next
// frame the view host paints.
//
// Threads: GUI thread only.

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/Punkt.h"

class TObject3D;
class TViewState;

// What the view shows.
enum class TSceneMode : int {
    Plan = 0,              // top view of the room
    Perspective = 1,       // the room in 3D
    CupboardDesigner = 2,  // the cupboard designer's scene
};

// The view's modes, as a change of one is told.
enum class TViewMode : int {
    Scene,           // SceneMode()
    Isometric,       // IsometricView()
    Lit,             // LitView()
    MeasuringLines,  // MeasuringLinesShown()
    Shadows,         // ShadowsOn()
    MirrorFloor,     // MirrorFloor()
};

// Told when the view's selection or one of its modes changed; an observer
// overrides what it follows. Observers are not owned; one that goes away
// first removes itself (TViewState::RemoveObserver).
class TViewStateObserver {
public:
    virtual ~TViewStateObserver() = default;
    // The selected object (picking base) and face, -1 for none.
    virtual void SelectionChanged(int /*id*/, int /*face*/) {}
    // The mode's new value is the state's.
    virtual void ViewModeChanged(const TViewState& /*state*/, TViewMode /*mode*/) {}
};

class TViewState {
public:
    TViewState() = default;
    TViewState(const TViewState&) = delete;
    TViewState& operator=(const TViewState&) = delete;

    // ---- the modes ----
    // What the view shows, and how it draws (the view band's switches and
    // views); the renderer reads them at each frame and keeps no mode of its
    // own. Each setter tells the observers when the value changed, at once
    // (a hold holds the selection's news only).
    TSceneMode SceneMode() const { return modes.sceneMode; }
    bool IsometricView() const { return modes.isometricView; }  // the orthographic camera shows a side view
    bool LitView() const { return modes.litView; }              // lighting view in progress; the ceiling is drawn
    bool MeasuringLinesShown() const { return modes.measuringLinesShown; }  // wall dimension lines shown
    bool ShadowsOn() const { return modes.shadowsOn; }
    bool MirrorFloor() const { return modes.mirrorFloor; }
    void SetSceneMode(TSceneMode mode);
    void SetIsometricView(bool on);
    void SetLitView(bool on);
    void SetMeasuringLinesShown(bool shown);
    void SetShadowsOn(bool on);
    void SetMirrorFloor(bool on);

    // The view's own scene list: the meshes belong to the renderer that
    // registered them (TMyOpenGL::AddObject), which frees them.
    std::vector<TObject3D*> objects;
    Punkt RoomCentre;        // metres, set with the floor area
    double floorArea = 0.0;  // square metres

    bool InCupboardDesigner() const { return modes.sceneMode == TSceneMode::CupboardDesigner; }

    // ---- the selection ----
    // One mesh of the scene and one of its layers (-1: the mesh as a
    // whole), or nothing. It is kept as the mesh itself, not its picking
    // id: a mesh that goes takes the selection with it (ForgetObject), and
    // a rebuild that replaces a mesh carries the selection to the new one
    // (Carry) or clears it; a picking id handed out again never selects
    // what it did before.
    TObject3D* SelectedObject() const { return selected; }
    // The selected mesh's picking base, -1 for none.
    int SelectedId() const;
    int SelectedFace() const { return selected ? selectedFace : -1; }
    bool HasSelection() const { return selected != nullptr; }
    // Selects a layer of a mesh (null: nothing); the observers are told when
    // the selection changed.
    void Select(TObject3D* object, int face = -1);
    void ClearSelection() { Select(nullptr, -1); }
    // Nothing selected, and the observers told so even when nothing was
    // (they reset what shows for a selection and say what to do).
    void Deselect();
    // The mesh goes: a selection on it is cleared (and told).
    void ForgetObject(const TObject3D* object);
    // The whole scene goes with its renderer: nothing stays selected (and
    // that is told).
    void ForgetScene();

    // A rebuild under way: what the selection goes through meanwhile is not
    // told; when the outermost hold ends, the observers hear of the
    // selection once, if it is not what it was when the hold began, and not
    // what the rebuild carried over (Carry). Holds nest.
    class Hold {
    public:
        explicit Hold(TViewState& state) : state(state) { state.BeginHold(); }
        ~Hold() { state.EndHold(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TViewState& state;
    };
    // During a hold: the selection the hold began with, found again on the
    // mesh that replaced its own (the same surface), is selected without
    // being news to the observers.
    void Carry(TObject3D* object, int face);

    // Modes, selection, scene list and room figures of another state move
    // here, and the other is left as a new view starts (it keeps its
    // observers). Everything moves first; then the other's observers hear
    // what it lost and this one's what changed here.
    void TakeSceneFrom(TViewState& other);
    // Back to what a new view shows (observers stay and hear what changed).
    void ResetScene();

    // ---- observers ----
    // Adding one twice keeps one entry; null is ignored.
    void AddObserver(TViewStateObserver* observer)
    {
        if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
            observers.push_back(observer);
    }
    void RemoveObserver(TViewStateObserver* observer)
    {
        observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
    }
    bool HasObservers() const { return !observers.empty(); }
    // Tells every observer about the current selection again (a command
    // that wants its controls brought up to date); an observer may remove
    // itself while it is told.
    void NotifySelection();

private:
    void BeginHold();
    void EndHold();
    // Tells the observers now, or at the end of the hold.
    void Changed();

    // The six modes, together so that a scene taken over or reset can tell
    // which of them changed.
    struct Modes {
        TSceneMode sceneMode = TSceneMode::Plan;
        bool isometricView = false;
        bool litView = false;
        bool measuringLinesShown = false;
        bool shadowsOn = true;
        bool mirrorFloor = true;
    };
    template <class T>
    void SetMode(T Modes::*field, T value, TViewMode mode);
    // Tells the observers of each mode that is not what it was.
    void TellModes(const Modes& before);
    void NotifyMode(TViewMode mode);

    Modes modes;

    TObject3D* selected = nullptr;
    int selectedFace = -1;
    std::vector<TViewStateObserver*> observers;
    // The hold: its depth, the selection it began with, whether that
    // selection's mesh went meanwhile, what was carried over and whether a
    // change is to be told at its end.
    int holds = 0;
    TObject3D* heldObject = nullptr;
    int heldFace = -1;
    bool heldLost = false;
    TObject3D* carriedObject = nullptr;
    int carriedFace = -1;
    bool carried = false;
    bool pending = false;
};
