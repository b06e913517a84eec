// The object catalogue: the category list with its sub-lists, the elements of
// the chosen category and their listing by the thumbnail worker.
#include "app/commands/Elements.h"

#include "catalogue/ElemBase.h"
#include "catalogue/ElementList.h"
#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "net/DownloadLists.h"
#include "resources/Tlumaczenie.h"

#include <algorithm>
#include <set>

namespace tessavo::app {

namespace {

constexpr int kLevelOffset = 15;
constexpr int kAskAbove = 50;
constexpr int kFirstOnly = 200;

const TCategoryRecord* FindCategory(const std::vector<TCategoryRecord>& categories, int id) {
    for (const TCategoryRecord& c : categories)
        if (c.id == id) return &c;
    return nullptr;
}

void CollectInto(const std::vector<TCategoryRecord>& categories, int id, std::set<int>& seen,
                 std::vector<int>& out) {
    for (const TCategoryRecord& c : categories) {
        if (c.parentId != id || !seen.insert(c.id).second) continue;
        out.push_back(c.id);
        CollectInto(categories, c.id, seen, out);
    }
}

}  // namespace

// ---- categories ---------------------------------------------------------------

std::vector<int> CollectDescendantCategoryIds(const std::vector<TCategoryRecord>& categories, int id) {
    std::vector<int> out;
    std::set<int> seen{id};
    CollectInto(categories, id, seen, out);
    return out;
}

std::string CategoryIdText(const std::vector<TCategoryRecord>& categories, int id, bool* leaf) {
    const std::vector<int> below = CollectDescendantCategoryIds(categories, id);
    if (leaf) *leaf = below.empty();
    if (below.empty()) return std::to_string(id);
    // The category's own elements too, not only its sub-categories'.
    std::string text = std::to_string(id) + ", ";
    for (int d : below) text += std::to_string(d) + ", ";
    return text;
}

std::vector<TSubCategoryEntry> CategoryPath(const std::vector<TCategoryRecord>& categories, int id) {
    std::vector<const TCategoryRecord*> remembered;
    std::set<int> visited;
    int current = id;
    // Each step moves to a parent; a parent no category carries, or one
    // already passed, ends the walk as the top level does.
    while (current != 0 && visited.insert(current).second) {
        const TCategoryRecord* found = FindCategory(categories, current);
        if (!found) break;
        current = found->parentId;
        if (current != 0) remembered.push_back(found);
    }
    std::vector<TSubCategoryEntry> path;
    const int n = static_cast<int>(remembered.size());
    for (int k = n; k >= 1; --k) {
        const TCategoryRecord* c = remembered[static_cast<std::size_t>(k - 1)];
        path.push_back({c->name, c->id, kLevelOffset * (n - k + 1)});
    }
    return path;
}

std::vector<TSubCategoryEntry> SubCategoryEntries(const std::vector<TCategoryRecord>& categories, int id,
                                                  const std::function<bool(int)>& passes) {
    std::vector<TSubCategoryEntry> entries = CategoryPath(categories, id);
    const int offset = kLevelOffset * static_cast<int>(entries.size()) + kLevelOffset;
    for (const TCategoryRecord& c : categories)
        if (c.parentId == id && c.id != id && (!passes || passes(c.id))) entries.push_back({c.name, c.id, offset});
    return entries;
}

// ---- the commands ----------------------------------------------------------------

ElementsCommands::ElementsCommands(TObjectsManager& document, TElementsWindow& window, TDownloadLists& lists,
                                   std::unique_ptr<TElementLista>& elementList)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), services_(ServicesOf(document)), window_(window),
      lists_(lists), elementList_(elementList) {}

ElementsCommands::~ElementsCommands() {
    // The window has joined its workers by now; the elements belong to the
    // database, which may be gone, so the lists let go of them untouched.
    for (auto& list : retiredLists_) list->Items().clear();
    dragElement_.reset();
}

std::function<bool(int)> ElementsCommands::PriceFilter() {
    return [this](int id) { return CategoryHasElementsInPriceRange(id); };
}

bool ElementsCommands::CategoryHasElementsInPriceRange(int id) {
    if (!priceFilterOn_) return true;
    const std::unique_ptr<TElementLista> found = services_.FindElementsInPriceRange(
        "*", CategoryIdText(categories_, id), static_cast<float>(window_.LowestPrice()),
        static_cast<float>(window_.HighestPrice()));
    return found && found->Count() > 0;
}

void ElementsCommands::FillCategoryList() {
    categories_.clear();
    if (TCategoryList* list = services_.GetCategoryList(true)) {
        for (const auto& [name, record] : *list)
            if (record) categories_.push_back({name, record->Id, record->ParentId});
    }
    entries_.clear();
    expanded_ = -1;
    for (const TCategoryRecord& c : categories_)
        if (c.parentId == 0 && CategoryHasElementsInPriceRange(c.id)) entries_.push_back({c.name, c.id, {}});
    for (TCategoryEntry& entry : entries_) entry.subList = SubCategoryEntries(categories_, entry.id, PriceFilter());
    window_.CategoryListChanged();
}

void ElementsCommands::onListBoxClick(int entry, bool fromCategoryList) {
    ResetLeftPanelLayout();
    if (fromCategoryList) StopObjectThumbnailLoading();
    window_.ClearObjectList();
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) {
        expanded_ = -1;
        window_.CategoryListChanged();
        return;
    }
    expanded_ = entry;
    if (entries_[static_cast<std::size_t>(entry)].id == kUserObjectsCategory) {
        window_.CategoryListChanged();
        auto objects = std::make_unique<TElementLista>();
        window_.LoadUserObjects(*objects);
        chosenCategory_ = kUserObjectsCategory;
        if (elementList_) services_.ReleaseUnusedCatalogueModels();
        ReplaceElementList(std::move(objects));
        return;
    }
    if (fromCategoryList) ShowCategoryElements(entry, entries_[static_cast<std::size_t>(entry)].id);
    window_.CategoryListChanged();
}

void ElementsCommands::OnSubCategoryListClick(int subEntry) {
    if (expanded_ < 0 || expanded_ >= static_cast<int>(entries_.size())) return;
    const std::vector<TSubCategoryEntry>& sub = entries_[static_cast<std::size_t>(expanded_)].subList;
    if (subEntry >= 0 && subEntry < static_cast<int>(sub.size()))
        ShowCategoryElements(expanded_, sub[static_cast<std::size_t>(subEntry)].id);
    onListBoxClick(expanded_, false);
}

void ElementsCommands::ShowCategoryElements(int entry, int id) {
    window_.HideDetailsCard();
    window_.StopShowPopupTimer();
    window_.ClearObjectList();
    if (entry >= 0 && entry < static_cast<int>(entries_.size()))
        entries_[static_cast<std::size_t>(entry)].subList = SubCategoryEntries(categories_, id, PriceFilter());
    window_.ShowLoadingIndicator(false);
    if (loadingActive_) StopObjectThumbnailLoading();
    SetOver200Granted(false);
    over200Shown_ = false;
    loadingActive_ = true;
    window_.ShowLoadingBackground(true);
    window_.ShowLoadingProgress(0.0f, QStringLiteral("0%"));
    chosenCategory_ = id;

    bool leaf = true;
    const std::string text = CategoryIdText(categories_, id, &leaf);
    leafCategoryChosen_ = leaf;
    std::unique_ptr<TElementLista> found =
        priceFilterOn_ ? services_.FindElementsInPriceRange("*", text, static_cast<float>(window_.LowestPrice()),
                                                           static_cast<float>(window_.HighestPrice()))
                      : services_.FindElements("*", text);
    if (elementList_) services_.ReleaseUnusedCatalogueModels();
    ReplaceElementList(std::move(found));
    // No list to go on with: a worker must not end by itself while it is
    // the window's current one (a new listing would not start it again).
    if (!elementList_) window_.StopThumbnailWorker();
    StartObjectThumbnailLoading();
}

void ElementsCommands::ListChosenCategoryAgain() {
    if (expanded_ < 0 || expanded_ >= static_cast<int>(entries_.size()) || chosenCategory_ < 0) return;
    if (entries_[static_cast<std::size_t>(expanded_)].id == kUserObjectsCategory) {
        onListBoxClick(expanded_, false);  // read again, as its header's click does
        return;
    }
    ShowCategoryElements(expanded_, chosenCategory_);
    window_.CategoryListChanged();
}

void ElementsCommands::ReplaceElementList(std::unique_ptr<TElementLista> next) {
    CancelPendingDrag();  // its entry goes with the list
    ReleaseRetiredLists();
    // In one step, so that a running worker never finds no list between the
    // two and ends by itself.
    if (elementList_) retiredLists_.push_back(std::move(elementList_));
    elementList_ = std::move(next);
    lists_.SetCategoryElements(elementList_.get());
}

void ElementsCommands::ReleaseRetiredLists() {
    if (retiredLists_.empty() || !window_.ThumbnailWorkersFinished()) return;
    for (auto& list : retiredLists_) list->Items().clear();
    retiredLists_.clear();
}

void ElementsCommands::SetOver200Granted(bool granted) {
    over200Granted_ = granted;
    lists_.SetFirstTwoHundredOnly(granted);
}

// ---- the listing ----------------------------------------------------------------

void ElementsCommands::StartObjectThumbnailLoading() {
    if (!elementList_) return;
    window_.ShowNotice(QString());
    window_.ShowContinueButton(false);
    window_.ShowStopButton(false);
    const int n = elementList_->Count();
    if (n <= kFirstOnly || leafCategoryChosen_ || over200Granted_) {
        if (leafCategoryChosen_) continueGranted_ = true;
        if (n <= kAskAbove || continueGranted_) {
            window_.ShowStopButton(true);
            continueGranted_ = false;
            window_.ShowLoadingIndicator(true);
            window_.ClearObjectList();
            lists_.ClearLoadedElements();
            lists_.SetThumbnailsComplete(false);
            window_.StartThumbnailWorker();
            return;
        }
        window_.ShowNotice(_TLUM.GetText(228) + QString::number(n));
        window_.ShowContinueButton(true);
    } else {
        window_.ShowNotice(_TLUM.GetText(270));
        window_.ShowContinueButton(true);
        over200Shown_ = true;
    }
    loadingActive_ = false;
}

void ElementsCommands::StopObjectThumbnailLoading() {
    window_.ShowLoadingBackground(false);
    window_.ShowLoadingIndicator(false);
    loadingActive_ = false;
    lists_.ClearLoadedElements();
    // Never waits: the caller may be the worker's own GUI step.
    window_.StopThumbnailWorker();
    lists_.ClearLoadedElements();
    window_.ClearListSelections();
    ReleaseRetiredLists();
}

void ElementsCommands::onAllowClick() {
    continueGranted_ = true;
    if (over200Shown_) SetOver200Granted(true);
    window_.ShowNotice(QString());
    window_.ShowContinueButton(false);
    window_.ShowStopButton(false);
    StartObjectThumbnailLoading();
}

void ElementsCommands::onPriceFilterChange(bool on) {
    priceFilterOn_ = on;
    window_.ShowPriceFilterControls(on);
    if (!on) onAcceptPriceFilter();
    window_.ClearObjectList();
}

void ElementsCommands::onAcceptPriceFilter() {
    FillCategoryList();
    window_.HideDetailsCard();
    window_.StopShowPopupTimer();
    window_.ClearObjectList();
}

int ElementsCommands::RowTagOfPrepared(int loaded) const {
    const std::vector<TElement*>& prepared = lists_.LoadedElements();
    if (loaded < 0 || loaded >= static_cast<int>(prepared.size())) return loaded;
    const TElementLista* list = lists_.CategoryElements();
    const int index = list ? list->IndexOf(prepared[static_cast<std::size_t>(loaded)]) : -1;
    return index >= 0 ? index : loaded;
}

}  // namespace tessavo::app
