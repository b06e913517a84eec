#include "view3d/ViewState.h"

#include "model3d/Object3D.h"

int TViewState::SelectedId() const
{
    return selected ? selected->PickingBase : -1;
}

void TViewState::Select(TObject3D* object, int face)
{
    if (!object)
        face = -1;
    if (object == selected && face == selectedFace)
        return;
    selected = object;
    selectedFace = face;
    Changed();
}

void TViewState::Deselect()
{
    const bool had = selected != nullptr;
    ClearSelection();
    if (!had)
        Changed();
}

void TViewState::ForgetObject(const TObject3D* object)
{
    if (!object || object != selected)
        return;
    if (holds > 0 && selected == heldObject)
        heldLost = true;
    ClearSelection();
}

void TViewState::ForgetScene()
{
    // The held selection's mesh goes with the scene, selected or not.
    heldLost = heldObject != nullptr;
    ClearSelection();
}

void TViewState::TakeSceneFrom(TViewState& other)
{
    if (&other == this)
        return;
    const Modes modesBefore = modes;
    TObject3D* const selectedBefore = selected;
    const int faceBefore = selectedFace;
    modes = other.modes;
    selected = other.selected;
    selectedFace = other.selectedFace;
    objects = std::move(other.objects);
    other.objects.clear();
    RoomCentre = other.RoomCentre;
    floorArea = other.floorArea;
    other.ResetScene();
    TellModes(modesBefore);
    if (selected != selectedBefore || selectedFace != faceBefore)
        Changed();
}

void TViewState::ResetScene()
{
    const Modes before = modes;
    modes = Modes();
    TellModes(before);
    ClearSelection();
    objects.clear();
    RoomCentre = Punkt();
    floorArea = 0.0;
}

// ---- the modes ----

template <class T>
void TViewState::SetMode(T Modes::*field, T value, TViewMode mode)
{
    if (modes.*field == value)
        return;
    modes.*field = value;
    NotifyMode(mode);
}

void TViewState::SetSceneMode(TSceneMode mode)
{
    SetMode(&Modes::sceneMode, mode, TViewMode::Scene);
}

void TViewState::SetIsometricView(bool on)
{
    SetMode(&Modes::isometricView, on, TViewMode::Isometric);
}

void TViewState::SetLitView(bool on)
{
    SetMode(&Modes::litView, on, TViewMode::Lit);
}

void TViewState::SetMeasuringLinesShown(bool shown)
{
    SetMode(&Modes::measuringLinesShown, shown, TViewMode::MeasuringLines);
}

void TViewState::SetShadowsOn(bool on)
{
    SetMode(&Modes::shadowsOn, on, TViewMode::Shadows);
}

void TViewState::SetMirrorFloor(bool on)
{
    SetMode(&Modes::mirrorFloor, on, TViewMode::MirrorFloor);
}

void TViewState::TellModes(const Modes& before)
{
    if (modes.sceneMode != before.sceneMode)
        NotifyMode(TViewMode::Scene);
    if (modes.isometricView != before.isometricView)
        NotifyMode(TViewMode::Isometric);
    if (modes.litView != before.litView)
        NotifyMode(TViewMode::Lit);
    if (modes.measuringLinesShown != before.measuringLinesShown)
        NotifyMode(TViewMode::MeasuringLines);
    if (modes.shadowsOn != before.shadowsOn)
        NotifyMode(TViewMode::Shadows);
    if (modes.mirrorFloor != before.mirrorFloor)
        NotifyMode(TViewMode::MirrorFloor);
}

void TViewState::NotifyMode(TViewMode mode)
{
    const std::vector<TViewStateObserver*> told = observers;
    for (TViewStateObserver* o : told)
        if (std::find(observers.begin(), observers.end(), o) != observers.end())
            o->ViewModeChanged(*this, mode);
}

void TViewState::Carry(TObject3D* object, int face)
{
    if (!object)
        face = -1;
    selected = object;
    selectedFace = face;
    if (holds > 0) {
        carried = true;
        carriedObject = object;
        carriedFace = face;
    } else {
        Changed();
    }
}

void TViewState::BeginHold()
{
    if (holds++ > 0)
        return;
    heldObject = selected;
    heldFace = selectedFace;
    heldLost = false;
    carried = false;
    pending = false;
}

void TViewState::EndHold()
{
    if (--holds > 0)
        return;
    const bool same = selected == heldObject && selectedFace == heldFace && !heldLost;
    const bool carriedOver = carried && selected == carriedObject && selectedFace == carriedFace;
    heldObject = carriedObject = nullptr;
    carried = false;
    if (pending && !same && !carriedOver)
        NotifySelection();
    pending = false;
}

void TViewState::Changed()
{
    if (holds > 0)
        pending = true;
    else
        NotifySelection();
}

void TViewState::NotifySelection()
{
    const int id = SelectedId();
    const int face = SelectedFace();
    const std::vector<TViewStateObserver*> told = observers;
    for (TViewStateObserver* o : told)
        if (std::find(observers.begin(), observers.end(), o) != observers.end())
            o->SelectionChanged(id, face);
}
