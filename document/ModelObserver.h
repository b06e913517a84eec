#pragma once
// Who depends on the project's model hears here what changed in it, so that
// what follows from a change (the view's caches, the frame, the floor-area
// texts, the panels) is done in one place and never forgotten by an edit.
// Observers are not owned; one that goes away first removes itself
// (TObjectsManager::RemoveObserver). Every call comes on the GUI thread.

// What kind of thing in the model changed.
enum class TModelChange : int {
    Walls,          // walls added, taken away or replaced
    Elements,       // elements placed or taken away
    Placement,      // a placed element moved, turned, raised or lowered, or flipped
    SurfaceFinish,  // what a surface shows: a paint, a colour, a tile laid or taken off, a band's height or angle
    ProjectData,    // the project as a whole: cleared or opened
    Settings,       // a setting the project keeps: the floor's reflection factor, the band heights of new walls
};

class TModelObserver {
public:
    virtual ~TModelObserver() = default;
    // Told once for each change, after the model holds it.
    virtual void ModelChanged(TModelChange change) = 0;
};
