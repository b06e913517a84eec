// The selected element: its popup, raising and lowering, turning, deleting
// (with the selected wall or tile insert), flipping a cupboard, its shop page;
// and the left panel's proportions.
#include "app/commands/Elements.h"

#include <algorithm>

#include "platform/trace/Trace.h"

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/http/WebScheme.h"
#include "model3d/Object3D.h"
#include "net/NetModule.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

#include <cmath>

namespace tessavo::app {

namespace {

QString Centimetres(float millimetres, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(millimetres) * 0.1, 'f', 1) + QStringLiteral("cm");
}

bool InCupboardView(TSceneFollower& document) {
    const TMyOpenGL* view = document.GetRenderer();
    return view && view->State().InCupboardDesigner();
}

}  // namespace

// ---- the popup's data ----------------------------------------------------------

TElementPopupData ElementPopupData(TElement& element, bool cupboardMode, const QLocale& locale) {
    TElementPopupData data;
    const TElementDaneBazowe* base = element.GetBaseData();
    if (!base) return data;
    data.name = Cp1250ToQString(base->Name);
    const std::string& price = base->ShopData[7];
    const std::string& secondPrice = base->ShopData[8];
    if (!price.empty()) data.price = Cp1250ToQString(secondPrice.empty() ? price : secondPrice) + QStringLiteral("zł");
    data.length = Centimetres(base->SizeX, locale);
    data.width = Centimetres(base->SizeY, locale);
    data.height = Centimetres(base->SizeZ, locale);
    data.shopLinks = !base->ShopData[5].empty();
    data.shopHost = ShopPageAddress(base->ShopData).host();
    data.cupboardMode = cupboardMode;
    return data;
}

QPoint ElementPopupPosition(QPoint mouse, QSize popup, QPoint panelTopLeft) {
    int left = mouse.x() - popup.width() - 4;
    int top = mouse.y() - popup.height() - 4;
    if (left < panelTopLeft.x()) left = panelTopLeft.x();
    if (top < panelTopLeft.y()) top = panelTopLeft.y();
    return {left, top};
}

QUrl ShopPageAddress(const TElementShopData& shop) {
    const QString text = Cp1250ToQString(shop[5]).trimmed();
    if (text.isEmpty()) return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !tessavo::platform::IsWebScheme(url.scheme().toStdString()) || url.host().isEmpty())
        return {};
    return url;
}

// ---- popups ----------------------------------------------------------------------

void ElementsCommands::ShowElementInfoPopup(TElementEx* element) {
    if (!element) {
        if (window_.ElementPopupVisible()) window_.HideElementPopup();
        return;
    }
    if (!element->GetBaseData()) return;
    window_.StopPopupTimer();
    popupElement_ = element;
    const TElementPopupData data = ElementPopupData(*element, InCupboardView(scene_));
    window_.HideDetailsCard();
    window_.StopShowPopupTimer();
    window_.ShowElementPopup(data);
    window_.StartPopupTimer();
}

void ElementsCommands::HideElementPopups() {
    if (window_.ElementPopupVisible()) window_.HideElementPopup();
    window_.HideDetailsCard();
    window_.StopShowPopupTimer();
}

void ElementsCommands::SelectionChanged() {
    if (window_.ElementPopupVisible() && services_.GetSelectedElement() != popupElement_) HideElementPopups();
}

// ---- raising and lowering --------------------------------------------------------

TElementEx* ElementsCommands::ElementOfSelectedObject() const {
    return services_.ElementOfSurface(services_.SelectedSurface());
}

void ElementsCommands::SelectedUpExecute() { MoveSelectedElementVertically(+1); }

void ElementsCommands::SelectedDownExecute() { MoveSelectedElementVertically(-1); }

void ElementsCommands::MoveSelectedElementVertically(int direction) {
    TElementEx* element = ElementOfSelectedObject();
    if (!element) return;
    switch (edits_.StepElementHeight(element, direction)) {
        case TElementHeightStop::Budget:
            break;
        case TElementHeightStop::Floor:
            window_.SetStatusHint(259);
            break;
        case TElementHeightStop::Collision:
            window_.SetStatusHint(direction > 0 ? 258 : 259);
            break;
    }
}

// ---- turning ---------------------------------------------------------------------

void ElementsCommands::RotateSelectedElement(float step) {
    edits_.RotateElement(services_.GetSelectedElement(), static_cast<int>(std::trunc(step)));
}

// ---- deleting --------------------------------------------------------------------
// The document marks the project modified for what it deletes.

void ElementsCommands::onDeleteElementToolClick() {
    TMyOpenGL* view = scene_.GetRenderer();
    if (TElementEx* element = services_.GetSelectedElement()) {
        if (window_.ElementPopupVisible()) window_.HideElementPopup();
        edits_.DeleteElement(element);
    } else if (TWallSegment* wall = services_.GetSelectedWall()) {
        const TSurfaceRef layer = view ? services_.SelectedSurface() : TSurfaceRef();
        if (wall->SplitFlag && !layer.HasLayer())
            edits_.DeleteWallMergingHalves(wall);
        else if (layer.HasLayer())
            edits_.DeleteWallTileLayer(layer);
    }
    services_.ReleaseUnusedCatalogueModels();
    services_.DeleteTemporaryElement();
}

void ElementsCommands::onPopupDeleteButton() {
    onDeleteElementToolClick();
    if (window_.ElementPopupVisible()) window_.HideElementPopup();
}

// ---- links and flipping ------------------------------------------------------------

void ElementsCommands::HrefLinkClick() {
    TElementEx* element = services_.GetSelectedElement();
    const TElementDaneBazowe* base = element ? element->GetBaseData() : nullptr;
    if (!base || base->ShopData[0] == "-1") return;
    const QUrl address = ShopPageAddress(base->ShopData);
    if (address.isEmpty()) {
        tessavo::platform::Trace("app", "shop page refused: not an http or https address");
        return;
    }
    window_.OpenUrl(address);
}

void ElementsCommands::OnDetailsCardLinkClick() {
    if (detailsCardShopData_[0] == "-1") return;
    const QUrl address = ShopPageAddress(detailsCardShopData_);
    if (!address.isEmpty()) window_.OpenUrl(address);
}

void ElementsCommands::OnPopupFlipCupboardClick() {
    if (TElementEx* element = ElementOfSelectedObject()) edits_.FlipCupboard(element, false);
}

// ---- the left panel ------------------------------------------------------------------

void ElementsCommands::ResetLeftPanelLayout() {
    // At rest the surface panel keeps half the column: its tabs, boxes and
    // mode buttons left the tile list a strip of one cut-off row at 143.
    const int height = window_.LeftPanelHeight();
    const int surface = std::max(kSurfacePanelRestingHeight, height / 2);
    window_.SetLeftPanelHeights(height - surface, surface);
    window_.HideDetailsCard();
}

void ElementsCommands::EnlargeSurfacePanel() {
    const int height = window_.LeftPanelHeight();
    const int surface = static_cast<int>(height * 2.5 * 0.25);
    window_.SetLeftPanelHeights(height - surface, surface);
}

}  // namespace tessavo::app
