#pragma once
// The lists the download workers fill, owned by the download module and kept
// on the GUI thread: the elements of the chosen category the thumbnail worker
// goes through, the elements it has prepared (one per row of ObjectListBox),
// the colour entries of the selected object and those shown (one per row of
// ColorsAndTexturesListBox), and the loading's flags.
//
// Threads: every public operation is for the GUI thread, and none of them
// waits. A worker never touches these lists: it posts what it has made to the
// GUI thread (a queued call into the GUI thread's event loop, see
// TDownloadWorker::Post), where the download module adds it. The only
// thing a worker reads from here is the category list and its loading's
// number, through a lock of this class that no caller sees.
//
// The list the category pointer pointed at before may be freed only after
// the thumbnail worker that read it has been joined
// (TDownloadWorkers::JoinThumbnails/StopAll).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TElement;
class TElementLista;
struct TColourEntry;

class TDownloadLists {
public:
    TDownloadLists() = default;
    TDownloadLists(const TDownloadLists&) = delete;
    TDownloadLists& operator=(const TDownloadLists&) = delete;

    // ---- the thumbnail list ----
    TElementLista* CategoryElements() const { return categoryElements_; }
    void SetCategoryElements(TElementLista* list);
    // Prepared elements, in the order of the rows of ObjectListBox.
    const std::vector<TElement*>& LoadedElements() const { return loadedElements_; }
    // Empties the prepared elements; a running thumbnail worker starts over.
    void ClearLoadedElements();
    // The loading's number: it counts the clearings.
    std::uint32_t Generation() const { return generation_; }
    // What the thumbnail worker has prepared: element `index` of `list` in the
    // loading `generation`. Added when the list, its loading and the element
    // at that place are still the same; the worker's message calls this.
    void AddLoadedElement(const TElementLista* list, std::uint32_t generation, int index, TElement* element);
    bool FirstTwoHundredOnly() const { return firstTwoHundredOnly_; }
    void SetFirstTwoHundredOnly(bool on) { firstTwoHundredOnly_ = on; }
    bool ThumbnailsComplete() const { return thumbnailsComplete_; }
    void SetThumbnailsComplete(bool complete) { thumbnailsComplete_ = complete; }
    bool ThumbnailLoadingStopped() const { return thumbnailLoadingStopped_.load(); }

    // ---- the colour and texture list ----
    // The entries of the selected object (the hidden list); workers get a copy.
    const std::vector<TColourEntry*>& HiddenColourList() const { return hiddenColourList_; }
    void SetHiddenColourList(std::vector<TColourEntry*> entries) { hiddenColourList_ = std::move(entries); }
    // Entries shown, one per row of ColorsAndTexturesListBox.
    const std::vector<TColourEntry*>& LoadedColourEntries() const { return loadedColourEntries_; }
    void AddLoadedColourEntry(TColourEntry* entry) { loadedColourEntries_.push_back(entry); }
    void ClearLoadedColourEntries() { loadedColourEntries_.clear(); }
    // Clear whenever no texture worker runs.
    bool TextureWorkerRunning() const { return textureWorkersRunning_->load() > 0; }

private:
    friend class DownloadThread;
    friend class GetTexturesThread;
    friend class TDownloadWorkers;

    // The category list and its loading's number as a worker reads them.
    void CategoryForWorker(TElementLista*& list, std::uint32_t& generation) const;

    TElementLista* categoryElements_ = nullptr;  // not owned
    std::vector<TElement*> loadedElements_;
    // Counts the clearings of loadedElements_, so a worker sees a restart.
    std::uint32_t generation_ = 0;
    bool firstTwoHundredOnly_ = false;
    bool thumbnailsComplete_ = false;
    std::atomic<bool> thumbnailLoadingStopped_{false};  // read by the thumbnail worker
    std::vector<TColourEntry*> hiddenColourList_;
    std::vector<TColourEntry*> loadedColourEntries_;
    // Counted by the texture workers; shared, since a worker's queued call
    // that shows its list lets go of the count, whenever it runs.
    std::shared_ptr<std::atomic<int>> textureWorkersRunning_ = std::make_shared<std::atomic<int>>(0);
    // Guards categoryElements_ and generation_ against the worker's reads;
    // taken only here, and never while waiting for anything.
    mutable std::mutex workerView_;
};
