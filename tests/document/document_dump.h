/*
 * Writes a document as lines of text that can be compared between two sessions. The text starts
 * with the pairs from contents::Of, then adds walls, elements, selection, project flags and plan,
 * and ends with the view's modes, camera and scene list if there is a renderer. No address is
 * written: meshes and elements are found by comparing pointers and shown by role, index or name,
 * so equal sessions agree wherever their objects lie in memory.
 */
#pragma once
// The whole document as text, one field a line: what a project file carries
// (tests/document/document_contents.h) and what it does not: every element's
// exact place and the document's own state of it, the cupboard relations,
// the selection (by what is selected, not by picking id), the project's
// flags, the view's modes, the scene list's meshes by name and the camera.
// Two sessions that did the same thing write the same text; a difference
// names its field. (tests/app/document_dump.h writes a window's.)
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/ObjectsManager.h"
#include "model3d/Object3D.h"
#include "tests/document/document_contents.h"
#include "view3d/MyOpenGL.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace documentdump {

// Floats as they are stored (nine digits round-trip a float).
inline std::string Exact(double v) {
    // The longest result, with sign, point, nine digits and exponent, is far shorter than 40
    // characters, so nothing is cut off. The float nearest 0.1 gives 0.100000001, while doubles
    // that differ only after the ninth digit print alike.
    char out[40];
    std::snprintf(out, sizeof out, "%.9g", v);
    return out;
}

inline std::string PointText(const Punkt& p) { return Exact(p.x) + "," + Exact(p.y) + "," + Exact(p.z); }

// What a mesh of the scene is, in the document's terms.
inline std::string MeshName(TObjectsManager& doc, const TObject3D* mesh) {
    // Null has to be dealt with first. Otherwise it would equal a floor or ceiling that does not
    // exist and be reported as that.
    if (!mesh) return "none";
    if (mesh == doc.SceneFollower().Scene().Floor()) return "floor";
    if (mesh == doc.SceneFollower().Scene().Ceiling()) return "ceiling";
    if (const TWalls* walls = doc.Edits().Model().Walls())
        for (int i = 0; i < walls->SegmentCount(); ++i)
            if (walls->Segments[static_cast<std::size_t>(i)]->Object3D == mesh) return "wall " + std::to_string(i);
    // The list hands out base-class pointers, so the cast picks the placed elements, the ones that
    // carry a mesh. The index is the position in the whole list.
    if (TElementLista* list = doc.Services().GetCurrentElementList())
        for (int i = 0; i < list->Count(); ++i)
            if (auto* e = dynamic_cast<TElementEx*>(list->GetAt(static_cast<unsigned>(i))); e && e->Object3D == mesh)
                return "element " + std::to_string(i);
    // Only this last case reads the mesh itself, the earlier ones just compare its address. A mesh
    // passed in must therefore still be alive.
    return "mesh " + mesh->Name;
}

inline int ElementIndex(TObjectsManager& doc, const TElementEx* e) {
    // -1 stands for a null element, a document without a list and an element that is not in the
    // list.
    if (!e || !doc.Edits().Model().Elements()) return -1;
    for (int i = 0; i < doc.Edits().Model().Elements()->Count(); ++i)
        if (doc.Edits().Model().Elements()->GetAt(static_cast<unsigned>(i)) == e) return i;
    return -1;
}

inline std::string Of(TObjectsManager& doc) {
    std::ostringstream out;
    for (const auto& [key, value] : contents::Of(doc)) out << key << " = " << value << "\n";

    if (const TWalls* walls = doc.Edits().Model().Walls()) {
        out << "walls default height = " << Exact(walls->DefaultHeight) << "\n";
        for (int i = 0; i < walls->SegmentCount(); ++i) {
            const TWallSegment* s = walls->Segments[static_cast<std::size_t>(i)];
            // An opening count of -1 means that the wall has no openings list, which keeps it
            // apart from an empty list, written as 0.
            out << "wall " << i << " exact = " << Exact(s->StartPoint.x) << "," << Exact(s->StartPoint.y) << " - "
                << Exact(s->EndPoint.x) << "," << Exact(s->EndPoint.y) << " bands " << Exact(s->LowerBandHeight)
                << "," << Exact(s->DecorBandHeight) << " openings " << (s->Openings ? s->Openings->Count() : -1) << "\n";
        }
    }
    if (doc.Edits().Model().Elements())
        for (int i = 0; i < doc.Edits().Model().Elements()->Count(); ++i) {
            auto* e = dynamic_cast<TElementEx*>(doc.Edits().Model().Elements()->GetAt(static_cast<unsigned>(i)));
            // A skipped entry still uses up its index, so the numbers here agree with those that
            // ElementIndex gives.
            if (!e) continue;
            const TDocumentElementState& st = TObjectsManager::DocumentStateOf(e);
            // The int conversions print each flag as a number, whatever small type it is stored
            // in.
            out << "element " << i << " exact = " << Exact(e->X) << "," << Exact(e->Y) << " elevation "
                << Exact(e->Elevation) << " angle " << Exact(e->Angle) << " size " << Exact(e->SizeX) << "x"
                << Exact(e->SizeY) << "x" << Exact(e->SizeZ) << " out of place " << int(st.OutOfPlace)
                << " turned by hand " << int(st.ManuallyRotated) << " flipped " << int(st.Flipped()) << " draw order "
                << st.DrawOrder << " mesh " << (e->Object3D ? "yes" : "no") << " selected " << int(e->Selected) << "\n";
            // A relation is written from the side of the element being listed, in the order the
            // call returns. Two documents with the same relations in another order therefore give
            // different text.
            for (TElementEx* other : doc.Services().GetRelatedElements(e))
                out << "element " << i << " related to element " << ElementIndex(doc, other) << "\n";
        }

    // This state belongs to the scene and can be read without a renderer, so the lines up to the
    // plan are written in both cases.
    TViewState& state = doc.SceneFollower().Scene().State();
    TMyOpenGL* view = doc.SceneFollower().GetRenderer();
    out << "scene mode = " << static_cast<int>(state.SceneMode()) << "\n";
    // The picking id can only be turned into a mesh by the renderer. Without one the line says
    // "none", even if an id is set.
    out << "selected = " << MeshName(doc, view ? view->FindObjectById(state.SelectedId()) : nullptr) << " face "
        << state.SelectedFace() << "\n";
    out << "selected element = " << ElementIndex(doc, doc.Services().GetSelectedElement()) << "\n";
    out << "room centre = " << PointText(state.RoomCentre) << " floor area " << Exact(state.floorArea) << "\n";
    out << "modified = " << doc.Edits().Modified() << " scene built " << doc.SceneFollower().Scene().Built() << " lit view shown "
        << doc.SceneFollower().Scene().LitViewShown() << " collisions " << doc.Services().Placement().CollisionMode() << " default bands "
        << doc.Edits().Model().DefaultBottomBandHeight() << "," << doc.Edits().Model().DefaultDecorBandHeight() << "\n";
    // The scheme is found by address and shown by its index. It stays -1 if the current scheme is
    // not among the listed ones, and if one were listed twice the last index would win.
    int scheme = -1;
    for (int i = 0; i < doc.Services().ColorSchemeCount(); ++i)
        if (doc.Services().GetColorScheme(i) == doc.Edits().Model().CurrentColorScheme()) scheme = i;
    out << "colour scheme = " << scheme << " of " << doc.Services().ColorSchemeCount() << "\n";
    out << "plan = " << Exact(doc.Edits().Model().PlanOffsetX()) << "," << Exact(doc.Edits().Model().PlanOffsetY()) << " scale " << Exact(doc.Edits().Model().PlanScale())
        << "\n";
    if (view) {
        const TViewState& modes = view->State();
        out << "view modes = isometric " << modes.IsometricView() << " lit " << modes.LitView() << " dimension lines "
            << modes.MeasuringLinesShown() << " shadows " << modes.ShadowsOn() << " mirror floor " << modes.MirrorFloor()
            << "\n";
        const Kamera& camera = view->GetCamera();
        out << "camera = eye " << PointText(camera.eye) << " direction " << PointText(camera.direction) << " up "
            << PointText(camera.up) << " distance " << Exact(camera.distance) << " zoom " << Exact(camera.zoomValue)
            << " perspective " << camera.IsPerspective() << "\n";
        int k = 0;
        // The meshes are numbered in the order of the scene list, so a change of order shows up as
        // a difference even when the same meshes are present.
        for (const TObject3D* mesh : view->GetObjects())
            out << "scene " << k++ << " = " << MeshName(doc, mesh) << " layers " << mesh->LayerCount() << "\n";
    }
    return out.str();
}

}  // namespace documentdump
