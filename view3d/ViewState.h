#pragma once
// TViewState: what the 3D view shows and what is selected in it.
//
// The project document owns one (TObjectsManager::viewState) and hands it to
// the renderer, which draws from it: the scene mode, the selected object and
// face, the scene list and the room figures the view shows. A renderer that
// has not been handed one (the view's own tests) uses one of its own.
//
// Whoever changes the selection and wants it known calls NotifySelection;
// the observers (the main window's surface panel) hear of it. Nothing here
// draws: a change is shown by the next frame the view host paints.
//
// Threads: GUI thread only.

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/Punkt.h"

class TObject3D;

// What the view shows.
enum class TSceneMode : int {
    Plan = 0,              // top view of the room
    Perspective = 1,       // the room in 3D
    CupboardDesigner = 2,  // the cupboard designer's scene
};

// Told when the view's selection changed. Observers are not owned; one that
// goes away first removes itself (TViewState::RemoveObserver).
class TViewStateObserver {
public:
    virtual ~TViewStateObserver() = default;
    // The selected object (picking base) and face, -1 for none.
    virtual void SelectionChanged(int id, int face) = 0;
};

class TViewState {
public:
    TViewState() = default;
    TViewState(const TViewState&) = delete;
    TViewState& operator=(const TViewState&) = delete;

    TSceneMode sceneMode = TSceneMode::Plan;
    int selectedId = -1;    // picking base of the selected object, -1: none
    int selectedFace = -1;  // its selected layer, -1: the object as a whole
    // The view's own scene list: the meshes belong to the renderer that
    // registered them (TMyOpenGL::AddObject), which frees them.
    std::vector<TObject3D*> objects;
    Punkt RoomCentre;        // metres, set with the floor area
    double floorArea = 0.0;  // square metres

    bool InCupboardDesigner() const { return sceneMode == TSceneMode::CupboardDesigner; }
    void ClearSelection()
    {
        selectedId = -1;
        selectedFace = -1;
    }

    // Mode, selection, scene list and room figures of another state move
    // here (the other keeps its observers and is left empty).
    void TakeSceneFrom(TViewState& other)
    {
        if (&other == this)
            return;
        sceneMode = other.sceneMode;
        selectedId = other.selectedId;
        selectedFace = other.selectedFace;
        objects = std::move(other.objects);
        other.objects.clear();
        RoomCentre = other.RoomCentre;
        floorArea = other.floorArea;
        other.ResetScene();
    }
    // Back to what a new view shows (observers stay).
    void ResetScene()
    {
        sceneMode = TSceneMode::Plan;
        ClearSelection();
        objects.clear();
        RoomCentre = Punkt();
        floorArea = 0.0;
    }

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
    // Tells every observer about (id, face); an observer may remove itself
    // while it is told.
    void NotifySelection(int id, int face)
    {
        const std::vector<TViewStateObserver*> told = observers;
        for (TViewStateObserver* o : told)
            if (std::find(observers.begin(), observers.end(), o) != observers.end())
                o->SelectionChanged(id, face);
    }
    // The current selection.
    void NotifySelection() { NotifySelection(selectedId, selectedFace); }

private:
    std::vector<TViewStateObserver*> observers;
};
