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
