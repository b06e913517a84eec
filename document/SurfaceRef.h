#pragma once
// TSurfaceRef: what a person points at in the 3D view, named by what it is in
// the room, not by the mesh that shows it: a wall and one of its layers (a
// band, a door's floor, a decorative tile), a floor zone, a layer of a placed
// element, the ceiling. The meshes are made anew by every rebuild and their
// layers renumbered; a wall, an element and a layer's name stay, so a
// reference taken before a rebuild still names the same surface after it.
// The document finds the mesh and the layer again at the moment it works on
// them (TObjectsManager::PickSurface makes one from a view pixel,
// SelectedSurface from the view's selection).
//
// An element is named by the document's identity for it (TElementId), not by
// its address: an element placed after another was deleted may take the
// deleted one's address, never its identity.
//
// A layer is named by its name and, for a mesh with several layers of that
// name, by which of them it is (0 the first; -1 names no layer: the mesh as
// a whole). A reference to a wall or element the room no longer has, or to a
// layer its mesh no longer has, names nothing: operations on it do nothing.
//
// A plain value: copy it, compare it; it owns nothing. Keep it only as long
// as the wall or element it names may live (within one event, or one modal
// window over the view).

#include <cstdint>
#include <string>
#include <utility>

class TWallSegment;

// The document's name for a placed element (TObjectsManager::ElementId):
// given once, never given to another element while the program runs; 0
// names no element.
using TElementId = std::uint64_t;

enum class TSurfaceKind {
    None,     // nothing under the point, or nothing selected
    Wall,     // a wall of the room
    Floor,    // the room's floor (its layers are the floor zones)
    Ceiling,  // the room's ceiling
    Element,  // a placed element of the current list (or a part in the cupboard designer)
    Other,    // a mesh of the scene that is none of those (the designer's own walls and floor)
};

struct TSurfaceRef {
    TSurfaceKind kind = TSurfaceKind::None;
    TWallSegment* wall = nullptr;     // the wall, for Wall
    TElementId element = 0;           // the element, for Element
    std::string layer;                // the layer's name
    int occurrence = -1;              // which layer of that name; -1: the mesh as a whole

    static TSurfaceRef OnWall(TWallSegment* wall, std::string layer)
    {
        return Named(TSurfaceKind::Wall, wall, 0, std::move(layer));
    }
    static TSurfaceRef OnFloor(std::string zone)
    {
        return Named(TSurfaceKind::Floor, nullptr, 0, std::move(zone));
    }
    static TSurfaceRef OnElement(TElementId element, std::string layer)
    {
        return Named(TSurfaceKind::Element, nullptr, element, std::move(layer));
    }
    // The same surface's other layer (a band of the same wall), the first of that name.
    TSurfaceRef WithLayer(std::string name) const
    {
        TSurfaceRef r = *this;
        r.layer = std::move(name);
        r.occurrence = 0;
        return r;
    }

    bool IsNothing() const { return kind == TSurfaceKind::None; }
    bool IsWall() const { return kind == TSurfaceKind::Wall; }
    bool IsFloor() const { return kind == TSurfaceKind::Floor; }
    bool IsElement() const { return kind == TSurfaceKind::Element; }
    bool HasLayer() const { return occurrence >= 0; }

    friend bool operator==(const TSurfaceRef&, const TSurfaceRef&) = default;

private:
    // The first layer of that name on the given wall, floor or element.
    static TSurfaceRef Named(TSurfaceKind kind, TWallSegment* wall, TElementId element, std::string layer)
    {
        TSurfaceRef r;
        r.kind = kind;
        r.wall = wall;
        r.element = element;
        r.layer = std::move(layer);
        r.occurrence = 0;
        return r;
    }
};
