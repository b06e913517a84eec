#include "net/DownloadLists.h"

#include "catalogue/ElementList.h"

void TDownloadLists::SetCategoryElements(TElementLista* list) {
    std::lock_guard lock(workerView_);
    categoryElements_ = list;
}

void TDownloadLists::ClearLoadedElements() {
    loadedElements_.clear();
    std::lock_guard lock(workerView_);
    ++generation_;
}

void TDownloadLists::AddLoadedElement(const TElementLista* list, std::uint32_t generation, int index,
                                      TElement* element) {
    if (!list || list != categoryElements_ || generation != generation_ || index < 0) return;
    if (list->GetAt(static_cast<unsigned>(index)) != element) return;
    loadedElements_.push_back(element);
}

void TDownloadLists::CategoryForWorker(TElementLista*& list, std::uint32_t& generation) const {
    std::lock_guard lock(workerView_);
    list = categoryElements_;
    generation = generation_;
}
