#pragma once
// What the three download workers need of the main window and of the cupboard
// designer. The window implements TDownloadWorkerHooks (its controls sit
// behind the virtual operations), the cupboard controller implements
// TCupboardCatalogue; tests implement both. The lists the workers fill are
// the download module's own (net/DownloadLists.h).
//
// Threads: every operation here is called on the GUI thread only: a worker
// posts what it has made to the GUI thread (a queued call it does not wait
// for), and the download module hands it on from there.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <string>

class TElement;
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
// element it has fetched, on the GUI thread.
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
