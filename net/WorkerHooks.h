#pragma once
// What the three download workers need of the main window and of the cupboard
// designer. The window implements TDownloadWorkerHooks (its lists are the
// data members here, its controls sit behind the virtual operations), the
// cupboard controller implements TCupboardCatalogue; tests implement both.
//
// Threads: the virtual operations are called on the GUI thread only (the
// workers reach them through a blocking queued call). The lists are shared
// with the workers:
//   - CategoryElements is read by the thumbnail worker under the read lock of
//     ListSynchronizer; the window changes the pointer under the write lock and
//     frees or replaces the list it points at only after the thumbnail worker
//     that reads it has been joined (TDownloadWorkers::JoinThumbnails/StopAll).
//   - LoadedElements and LoadedColourEntries change only under the write lock.
//   - The colour entries handed to a texture worker stay alive until that
//     worker has been joined.
//   - Never wait for a worker while holding ListSynchronizer: its sync step
//     (delivered while waiting) and the worker itself take the lock.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

class TElement;
class TElementLista;
class TTeksturaElementu;

// One colour or texture variant of the selected object: the texture record
// (name, local preview path, colour) and what is needed to fetch its preview.
// The window keeps an entry per record for the whole run, so a preview that
// failed once is not asked for again by later texture workers.
struct TColourEntry {
    TTeksturaElementu* Texture = nullptr;  // not owned
    std::string PreviewAddress;            // full address of the preview; empty: from the catalogue
    int32_t GroupId = -1;                  // the preview archive "kolory/preview/<id>.zip"; -1 none
    std::atomic<bool> Failed{false};       // a download of the preview failed; written by the texture worker
};

// The cupboard designer's catalogue: the cupboard worker hands it every
// element it has fetched. Called with the write lock of the window's
// ListSynchronizer held, on the worker thread.
class TCupboardCatalogue {
public:
    virtual ~TCupboardCatalogue() = default;
    // Appends the element (not owned) to the designer's catalogue elements.
    virtual void AddCatalogueElement(TElement* element) = 0;
    // Whether the element was handed over already (a second start of the
    // cupboard mode must not list it twice).
    virtual bool ContainsCatalogueElement(const TElement* element) const = 0;
};

class TDownloadWorkerHooks {
public:
    virtual ~TDownloadWorkerHooks() = default;

    // ---- the thumbnail list ----
    TElementLista* CategoryElements = nullptr;  // not owned here
    std::vector<TElement*> LoadedElements;      // one per row of ObjectListBox, in row order
    // Counts the clearings of LoadedElements, so a worker sees a restart.
    std::uint32_t LoadedElementsGeneration = 0;
    std::atomic<bool> ThumbnailLoadingStopped{false};
    std::atomic<bool> FirstTwoHundredOnly{false};
    std::atomic<bool> ThumbnailsComplete{false};

    // ---- the colour and texture list ----
    std::vector<TColourEntry*> HiddenColourList;     // GUI thread only; workers get a copy
    std::vector<TColourEntry*> LoadedColourEntries;  // one per row of ColorsAndTexturesListBox
    // Texture workers running; TextureWorkerRunning() is clear whenever none runs.
    std::atomic<int> TextureWorkersRunning{0};
    bool TextureWorkerRunning() const { return TextureWorkersRunning.load() > 0; }

    // Guards the lists above and the cupboard controller's catalogue list.
    std::shared_mutex ListSynchronizer;

    // Empties LoadedElements under the write lock (the caller must not hold it).
    void ClearLoadedElements() {
        std::unique_lock lock(ListSynchronizer);
        LoadedElements.clear();
        ++LoadedElementsGeneration;
    }

    // ---- controls (GUI thread) ----
    virtual int ObjectListRowCount() = 0;
    virtual void BeginObjectListUpdate() {}
    virtual void EndObjectListUpdate() {}
    // A row with the element's name and preview (null when the preview could
    // not be loaded again), font size 10, tag, left-aligned text.
    virtual void AddObjectListRow(const std::string& name, const QImage& picture, int tag) = 0;
    // Pie1's end angle in degrees and LoadingPercentage's text ("33%").
    virtual void SetLoadingProgress(float pieAngle, const std::string& percentText) = 0;
    virtual void StartObjectThumbnailLoading() = 0;
    // Must stop the thumbnail worker without waiting for it (it may be the
    // caller's own sync step): TDownloadWorkers::StopThumbnails.
    virtual void StopObjectThumbnailLoading() = 0;
    // An element of the category has no preview and gets no row; called once
    // per element and loading.
    virtual void PreviewMissing(TElement* /*element*/) {}

    virtual int ColourListRowCount() = 0;
    // A row of ColorsAndTexturesListBox: name, picture, tag, left-aligned, font size 10.
    virtual void AddColourListRow(const std::string& name, const QImage& picture, int tag) = 0;
    // After the colour list is filled, or its load was stopped or failed
    // before that: default cursor, no selection, list enabled, AniIndicator1
    // hidden, Timer4 off.
    virtual void ColourListLoaded() = 0;

    // Switches Timer3 on; its event fills the cupboard list.
    virtual void StartTimer3() = 0;
};
