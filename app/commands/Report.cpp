#include "app/commands/Report.h"

#include <charconv>

#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTree.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/TileReport.h"
#include "platform/codepage/CodePage.h"
#include "model3d/Object3D.h"
#include "reports/ReportFormats.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

namespace {

using tessavo::reports::ReportTreeItem;

// A whole number written alone (blanks around it allowed); -1 for anything else.
std::int32_t GroupIdOf(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos) return -1;
    std::int32_t value = -1;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() && r.ptr == end ? value : -1;
}

std::string Text(int number) { return tessavo::QStringToCp1250(_TLUM.GetText(number)); }

ReportTreeItem TreeItem(TObjectsManager& document, TElementEx* element) {
    TCommandServices& services = ServicesOf(document);
    const ReportElementText t = ReportNameAndPrice(document, element);
    ReportTreeItem item;
    item.text = t.name + " (" +
                (t.price ? tessavo::reports::FormatMoney(*t.price) : std::string(tessavo::reports::kUnreadablePriceText)) +
                ")";
    item.element = services.ElementId(element);
    return item;
}

// Two passes over the list: the cupboards (and parts belonging to no base
// cupboard) at the top level, then each part under the first item of its owner.
std::vector<ReportTreeItem> BuildTree(TObjectsManager& document, const std::vector<TElement*>& elements) {
    TCommandServices& services = ServicesOf(document);
    std::vector<ReportTreeItem> tree;
    for (TElement* e : elements) {
        auto* placed = dynamic_cast<TElementEx*>(e);
        if (!placed) continue;
        if (services.HasRelatedElements(placed) || !services.IsRelatedToBaseCupboard(placed))
            tree.push_back(TreeItem(document, placed));
    }
    for (TElement* e : elements) {
        auto* placed = dynamic_cast<TElementEx*>(e);
        if (!placed || !services.IsRelatedToBaseCupboard(placed)) continue;
        // The parts of an owner that is not in the view (no mesh) get no item.
        TElementEx* owner = services.GetRelatedOwner(placed);
        if (!owner || !owner->Object3D) continue;
        const TElementId ownerId = services.ElementId(owner);
        for (ReportTreeItem& top : tree) {
            if (top.element != ownerId) continue;
            top.children.push_back(TreeItem(document, placed));
            break;
        }
    }
    return tree;
}

}  // namespace

ReportElementText ReportNameAndPrice(TObjectsManager& document, TElement* element) {
    TCommandServices& services = ServicesOf(document);
    ReportElementText t;
    if (!element) return t;
    const TElementDaneBazowe* base = element->GetBaseData();
    t.name = base->Name;
    t.price = base->Price;
    if (base->CupboardType == 8 && services.GetElementDatabase()) {
        const TKolorystyka scheme = services.GetElementDatabase()->GetColorScheme(element->ColourSchemeId);
        if (!scheme.IsEmpty()) {
            t.name = scheme.Name;
            if (!scheme.Price.empty()) t.price = tessavo::reports::ReadSchemePrice(scheme.Price);
        }
    }
    return t;
}

std::string ReportGroupName(TObjectsManager& document, TElement* element) {
    TCommandServices& services = ServicesOf(document);
    if (!element) return {};
    const std::int32_t id = GroupIdOf(element->GetBaseData()->GroupId);
    if (const TCategoryList* categories = services.GetCategoryList(true))
        for (const auto& [name, group] : *categories)
            if (group && group->Id == id) return name;
    return {};
}

ReportContent BuildReportContent(TObjectsManager& document) {
    TSceneFollower& scene = SceneFollowerOf(document);
    TCommandServices& services = ServicesOf(document);
    ReportContent content;
    content.cupboardMode = scene.GetRenderer() && scene.GetRenderer()->State().InCupboardDesigner();
    tessavo::reports::ReportBuilder builder;

    std::vector<TElement*> elements;
    if (TElementLista* list = services.GetCurrentElementList())
        for (TElement* e : list->Items())
            if (e) elements.push_back(e);
    for (TElement* e : elements) {
        const ReportElementText t = ReportNameAndPrice(document, e);
        builder.AddElement(ReportGroupName(document, e), t.name, t.price, e->GetBaseData());
    }

    services.MakeTilesReport();
    const std::string pieces = Text(112);
    TTileReportItemManager* report = TTileReportItemManager::Instance();
    for (TTileReportItem* item = report->NextItem(nullptr); item; item = report->NextItem(item)) {
        TTile* tile = item->Key;
        const TTileTreeNode* node = tile->GetNode();
        builder.AddTile(node ? node->GetData()->producer : Text(280), tile->name, tile->price,
                        tile->countingMethod == 1, item->Pieces, item->Area, pieces, tile);
    }
    for (const TTexturesReport& row : services.MakeTexturesReport())
        builder.AddTexture(Text(row.kind == 0 ? 281 : 282), row.textureName, row.area);

    content.model = builder.Finish();
    if (builder.ElementsTotal() > 0.0) content.elementsTotal = builder.ElementsTotal();
    content.model.tree = BuildTree(document, elements);
    return content;
}

}  // namespace tessavo::app
