// Dragging a catalogue element from the element list into the 3D view: the
// drag start makes the document's temporary element, each drag-over moves it
// to the point under the mouse, the drop places it.
#include "app/commands/Elements.h"
#include "platform/trace/Trace.h"

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "document/DocumentFaces.h"
#include "document/DocumentModel.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "net/NetModule.h"
#include "view3d/MyOpenGL.h"

#include <algorithm>
#include <exception>

namespace tessavo::app {

TDragElement::~TDragElement() {
    if (OnBeforeDestruction) OnBeforeDestruction();
}

namespace {

bool InCupboardView(TSceneFollower& document) {
    const TMyOpenGL* view = document.GetRenderer();
    return view && view->State().InCupboardDesigner();
}

// The cupboard type of the designer's stickers (elements with colour schemes).
constexpr int kStickerCupboardType = 8;

}  // namespace

TElement* ElementsCommands::ElementOfTag(int tag) {
    const bool cupboards = InCupboardView(scene_);
    if (tag < 0 || (!elementList_ && !cupboards)) return nullptr;
    // In the designer the list shows the designer's cupboards, tagged by
    // their place in its cupboard list.
    return cupboards ? window_.CupboardCatalogueElement(tag) : elementList_->GetAt(static_cast<unsigned>(tag));
}

bool ElementsCommands::onObjectStartDrag(int tag) {
    tessavo::platform::Trace("app", "onObjectStartDrag !!!!");
    if (window_.ElementPopupVisible()) window_.HideElementPopup();
    services_.DeselectAll();
    TElement* element = ElementOfTag(tag);
    if (!element) return false;
    if (pendingTag_ >= 0 && (pendingTag_ != tag || pendingElement_ != element)) CancelPendingDrag();

    TElementDaneBazowe* base = element->GetBaseData();
    // A drag begins only with the element's model: one whose fetch failed
    // before is asked for again (the server may be well by now). The person
    // waits for it: it goes before what the room shows.
    const TElement::ModelState model =
        element->UserObject ? TElement::ModelState::Ready
                            : element->EnsureModelFile(/*askAgain=*/pendingTag_ < 0, TFetchNeed::Asked);
    if (model == TElement::ModelState::Coming) {
        // The window does not wait for the server: the drag begins once the
        // model is here.
        if (pendingTag_ < 0) {
            pendingTag_ = tag;
            pendingElement_ = element;
            window_.ShowModelComing(tag);
        }
        window_.SetStatusHint(kTextModelComing);
        return false;
    }
    if (pendingTag_ >= 0) {
        pendingTag_ = -1;
        pendingElement_ = nullptr;
        window_.ShowModelComing(-1);
    }
    if (model == TElement::ModelState::Unobtainable) {
        window_.SetStatusHint(kTextModelNotFetched);
        return false;
    }

    window_.SetStatusHint(253);
    window_.SetBusyCursor(true);
    // The model (and a user object's layer textures) first, so that the
    // temporary element takes the model's sizes and materials from the start.
    if (element->UserObject) {
        std::filesystem::path textures = base->GetDwxFileName();
        textures.replace_extension(".xml");
        element->LoadLayerTextures(textures, services_.GetElementDatabase());
    } else {
        element->LoadModel();
    }
    element->LoadModelFromFile(base->GetDwxFileName());
    window_.SetBusyCursor(false);
    if (!element->HasModel()) {
        // A model file that does not read (cut short, damaged) places nothing
        // either; it is gone from the cache, and the next drag asks for it.
        window_.SetStatusHint(kTextModelNotFetched);
        return false;
    }
    BeginElementDrag(element);
    return true;
}

void ElementsCommands::CancelPendingDrag() {
    if (pendingTag_ < 0) return;
    pendingTag_ = -1;
    pendingElement_ = nullptr;
    window_.ShowModelComing(-1);
    window_.SetStatusHint(-1);
}

void ElementsCommands::OnCatalogueFilesArrived() {
    if (pendingTag_ < 0) return;
    const int tag = pendingTag_;
    TElement* element = ElementOfTag(tag);
    if (element != pendingElement_) {
        CancelPendingDrag();
        return;
    }
    const TElement::ModelState state = element->EnsureModelFile(false, TFetchNeed::Asked);
    if (state == TElement::ModelState::Coming) return;  // others came first
    pendingTag_ = -1;
    pendingElement_ = nullptr;
    window_.ShowModelComing(-1);
    const bool arrived = state == TElement::ModelState::Ready;
    window_.SetStatusHint(arrived ? kTextModelReady : kTextModelNotFetched);
    window_.ModelCame(tag, arrived);
}

void ElementsCommands::BeginElementDrag(TElement* element) {
    if (!dragElement_) dragElement_ = std::make_unique<TDragElement>();
    dragElement_->OnBeforeDestruction = [this] { window_.OnDragElementDestroyed(); };
    dragElement_->Accepted = 0;
    services_.CreateTemporaryElement(element);
}

bool ElementsCommands::OnViewPanelDragOver(int x, int y, bool ctrlHeld) {
    TElementEx* temporary = services_.DraggedElement();
    if (!temporary) return false;
    bool accept = false;
    try {
        accept = services_.Placement().MoveElementToScreenPoint(temporary, x, y, false, ctrlHeld);
        if (dragElement_) dragElement_->Accepted = accept ? 1 : 0;
        if (accept) {
            window_.HideDetailsCard();
            window_.StopShowPopupTimer();
        }
        // The element of the drag is no part of the model: no change tells of its move.
        scene_.RequestRepaint();
    } catch (const std::exception& e) {
        tessavo::platform::Trace("app", std::string("element drag-over: ") + e.what());
        accept = false;
        if (dragElement_) dragElement_->Accepted = 0;
    }
    if (InCupboardView(scene_)) {
        // The designer puts a sticker against the side of the cupboard under
        // the pointer, and nowhere else; the hint line says so.
        const TElementDaneBazowe* base = temporary->GetBaseData();
        if (!IsDragAccepted() && base && base->CupboardType == kStickerCupboardType)
            window_.SetStatusHint(kTextStickerNeedsCupboard);
        accept = true;
    }
    if (!services_.DraggedElement()) {
        // The element of the drag went meanwhile, which no change of the model tells.
        scene_.RebuildScene();
        scene_.RequestRepaint();
    }
    return accept;
}

void ElementsCommands::OnViewPanelDragDrop(int, int, bool) {
    TElementEx* temporary = services_.DraggedElement();
    if (!temporary) {
        tessavo::platform::Trace("app", "obj->DraggingElement == null");
        return;
    }
    if (IsDragAccepted()) {
        // The placed element takes the opening over (the walls are made again with the change).
        services_.RemoveElementFromWalls(temporary);
        window_.HideDetailsCard();
        window_.StopShowPopupTimer();
        TElementEx* added = edits_.AddElement(temporary->GetCatalogueElement(), true, true);
        if (added) {
            window_.ClearSceneFocus();
            services_.DeselectAll();
            // What the drop placed is selected: the person's choice, not a follow-up of the change.
            services_.SetSelected(added);
            scene_.SetCameraPivotToElement(added);
            window_.SetSelectionCommandsEnabled(true);
        } else {
            window_.SetSelectionCommandsEnabled(false);
        }
    }
    services_.DeleteTemporaryElement();
    // The drop is over: nothing more is drawn for it.
    if (dragElement_) dragElement_->Accepted = 0;
}

bool ElementsCommands::onObjectDoubleClick(int tag, int x, int y) {
    // The middle may be taken (a cupboard stands there already): then the
    // points beside it along the same line, nearest first.
    const int step = std::max(8, x / 8);
    for (int k = 0; k <= 16; ++k) {
        const int offset = (k + 1) / 2 * step * (k % 2 ? 1 : -1);
        if (!onObjectStartDrag(tag) || !services_.DraggedElement()) return false;
        const TElementLista* list = services_.GetCurrentElementList();
        const int before = list ? list->Count() : 0;
        if (OnViewPanelDragOver(x + offset, y) && IsDragAccepted()) OnViewPanelDragDrop(x + offset, y);
        services_.DeleteTemporaryElement();
        if (dragElement_) dragElement_->Accepted = 0;
        list = services_.GetCurrentElementList();
        if (list && list->Count() > before) return true;
    }
    return false;
}

void ElementsCommands::OnViewPanelDragLeave() {
    services_.TakeDraggedElementOutOfWalls();
    if (!dragElement_ || !dragElement_->Accepted) return;
    dragElement_->Accepted = 0;
    // The element of the drag is no part of the model: no change tells that it is drawn no more.
    scene_.RequestRepaint();
}

void ElementsCommands::OnElementDragEnded() {
    OnViewPanelDragLeave();
    services_.DeleteTemporaryElement();
}

}  // namespace tessavo::app
