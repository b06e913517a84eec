#pragma once
// The main window's tiles, colours and textures, without widgets: browsing
// the tile catalogue (the tree in tree-view order, the producer, collection
// and sub-collection items, the kind filters and the listed tiles), laying a
// dragged tile on a wall zone or a floor zone, single decorative tiles put
// into one grid cell and taken out again, what the surface panel offers for
// the surface selected in the 3D view, colours and textures dropped on a
// surface, the colour picker, and the tile layout settings of a wall or a
// tiled floor zone.
//
// The main window owns one and implements TTilesWindow for the controls the
// commands show, fill or switch:
//
//     TilesCommands tiles(document, window, lists);
//     tiles.CatalogueLoaded();                        // the tree and the producers
//     tiles.FillTileList(position);                   // the tiles of a node
//     if (tiles.TileDragOver(x, y)) ...;              // the panel's drag-over
//     tiles.TileDragDrop(x, y, shiftHeld);            // and its drop
//     tiles.OnSceneSelectionChanged(document.SelectedSurface());  // the view's selection
//     tiles.KafleProperties1Execute();                // the tile layout dialog
//
// Points are view pixels as the mouse reports them (logical, y down); the
// document says what is under one (TObjectsManager::PickSurface) and what is
// selected (SelectedSurface), as a surface named by what it is (a wall and
// its layer, a floor zone, an element's layer): the commands hold no mesh
// and no picking id. Without the document's renderer nothing is picked or
// drawn.
//
// Shift: Qt tells which Shift key is held only for the key event itself, not
// for the state sampled during a drag, so either Shift key counts wherever a
// "left Shift" is asked for.
//
// Threads: GUI thread, except the pictures of listed tiles, which a worker
// fetches and shrinks (a picture missing from the cache is downloaded); the
// rows reach the list on the GUI thread in the node's order. The colours
// list is filled by the window's texture worker (net/DownloadThreads.h).

#include <QImage>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/SurfaceRef.h"

class TDaneTeksturyObiektu;
class TDownloadLists;
class TElementEx;
class TMyOpenGL;
class TObjectsManager;
class TModelEdits;
class TSceneFollower;
class TCommandServices;
class TTeksturaElementu;
class TTextureManager;
class TTileObject3DLayer;
class TTileTexture;
class TWallSegment;
struct TColourEntry;
struct TTileTextureParameters;

namespace tessavo::app {

class TilePictureWorkers;

// ---- the tile catalogue in the order of the tree view ----------------------

// The tile tree as the (invisible) tree view lists it: one entry per node,
// depth first, a node before its children. The selectors know a node by its
// position here.
//
// An item handed out stays its entry's whatever is added after it, and an
// add or a look-up costs what one entry does: a catalogue of many thousands
// of collections is listed on the GUI thread after each load. The positions
// are worked out once after the adds, at the first question about them.
class TTileNodeList final : public tessavo::TileTreeSink {
public:
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside the list.
    TTileTreeNode* NodeAt(int position) const;
    // The text of the entry (the node's name, with its tile count behind it
    // when it holds tiles); empty outside the list.
    QString TextAt(int position) const;
    // The entry of the node's parent; -1 for top-level entries and outside.
    int ParentPosition(int position) const;

    Item AddTopLevelItem(const QString& text, TTileTreeNode* node) override;
    // A parent that is no item of the list adds a top-level entry.
    Item AddChildItem(Item parent, const QString& text, TTileTreeNode* node) override;
    Item FindItem(const TTileTreeNode* node) const override;

private:
    static constexpr int kNone = -1;
    static constexpr int kSeveral = -2;
    // An entry by the order it was added in: its item is that index + 1 (so
    // that none is null); parent and siblings by the same index.
    struct Entry {
        TTileTreeNode* node = nullptr;
        QString text;
        int parent = kNone;
        int firstChild = kNone, lastChild = kNone, next = kNone;
    };
    Item Add(int parent, const QString& text, TTileTreeNode* node);
    // The entry at each position, and each entry's position, depth first.
    void Order() const;
    const Entry* At(int position) const;

    std::vector<Entry> items_;
    int firstTop_ = kNone, lastTop_ = kNone;
    // The entry of each node, or kSeveral when a node has more than one:
    // open addressing, no allocation per entry.
    struct NodeSlot {
        const TTileTreeNode* node = nullptr;
        int entry = kNone;
    };
    // The slot of node in a table of a power of two, or the empty slot
    // where it would go; an empty slot has no entry (a null node is a node).
    template <typename Table>
    static auto& Probe(Table& table, const TTileTreeNode* node);
    NodeSlot& SlotOf(const TTileTreeNode* node);
    const NodeSlot* FindSlot(const TTileTreeNode* node) const;
    std::vector<NodeSlot> ofNode_;
    mutable const NodeSlot* lastFound_ = nullptr;
    mutable std::vector<int> order_;
    mutable std::vector<int> positions_;
    mutable bool ordered_ = true;
};

// One item of the producer, collection or sub-collection selector: its text
// and the position of its node in the node list (the item's tag).
struct TTileComboItem {
    QString text;
    int position = -1;
};

// The producers: the children of the root, in list order.
std::vector<TTileComboItem> ProducerItems(const TTileNodeList& nodes);
// The children of the node at `position`, in list order; collection names
// are shortened when asked (see ShortenCollectionName). Empty for a position
// outside the list.
std::vector<TTileComboItem> ChildItems(const TTileNodeList& nodes, int position, bool shortenNames);
// A collection name holding "Kolekcje" (letter case counts) loses that word,
// the character behind it and everything before it; other names stay.
std::string ShortenCollectionName(const std::string& name);

// Which kinds of tile the list shows (the four filter actions).
struct TTileKindFilter {
    bool universal = true;
    bool floor = true;
    bool wall = true;
    bool decorative = true;
    // Kind 1 floor, 2 wall, 3 decorative, any other universal.
    bool Shows(const TTile& tile) const;
};

// The tiles of a node that the filter lets through, in the node's order.
std::vector<TTile*> FilteredTiles(const TTileTreeNode* node, const TTileKindFilter& filter);

// ---- the tile layout settings ---------------------------------------------

// The grout colours of the layout dialog in list order: text number and
// colour value (0xBBGGRR).
struct TGroutColour {
    int textNumber;
    std::int32_t colour;
};
extern const std::array<TGroutColour, 14> kGroutColours;

// What the layout dialog shows and gives back. Heights and grout widths in
// millimetres, angles 0, 45 or 90, colours 0xBBGGRR.
struct TTileLayoutSettings {
    bool wall = true;  // the three bands and "apply to all walls"; else the floor panel
    int WallHeight = 0;
    int BottomHeight = 0, MiddleHeight = 0, TopHeight = 0;
    int BottomAngle = 0, MiddleAngle = 0, TopAngle = 0;
    int BottomGrout = 0, MiddleGrout = 0, TopGrout = 0;
    std::int32_t BottomColour = 0xFFFFFF, MiddleColour = 0xFFFFFF, TopColour = 0xFFFFFF;
    // Which bands carry a tile (their grout boxes are shown).
    bool BottomTiled = false, MiddleTiled = false, TopTiled = false;
    int FloorAngle = 0;
    int FloorGrout = 0;
    std::int32_t FloorColour = 0xFFFFFF;
    bool ApplyToAllWalls = false;
};

// The band heights after the user changed the bottom (band 0) or middle
// (band 1) box to `value`: the box held within 0 and the wall height, the
// top band taking what the other two leave (never below 0).
struct TBandHeights {
    int bottom = 0, middle = 0, top = 0;
};
TBandHeights BalanceBandHeights(int wallHeight, TBandHeights current, int band, int value);

// ---- what the commands need of the main window --------------------------------

class TTilesWindow {
public:
    virtual ~TTilesWindow() = default;

    // ---- tile list ----
    virtual void ClearTileList() = 0;
    virtual void AddTileListRow(const QString& name, const QImage& thumbnail, int tag) = 0;
    // The tag of the selected row, -1 without one.
    virtual int SelectedTileTag() const = 0;
    virtual void ClearTileListSelection() = 0;
    // The busy-arrow pointer while tiles are being listed, and back.
    virtual void SetTileListBusy(bool busy) = 0;

    // ---- surface panel ----
    virtual void SetStatusHint(int textNumber) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void EnableSelectionCommands() = 0;
    virtual void DisableSelectionCommands() = 0;
    // A decorative tile is selected: only the delete icon stays active.
    virtual void SetDecorativeTileIcons() = 0;
    // The floor rotation buttons (with their label) and the angle they show.
    virtual void ShowTileAngleButtons(bool shown) = 0;
    virtual void SetTileAngleButtons(int angle) = 0;
    // The tile layout settings command with its button.
    virtual void SetTileSettingsCommand(bool available) = 0;
    // The colour-picker tab.
    virtual void SetColourPickerTabVisible(bool visible) = 0;
    virtual void SetTilesTabEnabled(bool enabled) = 0;
    // The colours tab shown with a text of the translation table.
    virtual void SetColoursTabText(int textNumber) = 0;
    // The colours page captioned as a wall's (the selection is a wall zone).
    virtual void ShowWallCaption(bool /*shown*/) {}
    // The colours page in place of the other pages; the column's layout stays.
    virtual void ShowColoursPage() = 0;
    virtual void EnlargeSurfacePanel() = 0;
    virtual void HideElementPopups() = 0;
    // The keyboard focus leaves the catalogue panel for the view.
    virtual void ClearCatalogueFocus() = 0;

    // ---- colours list ----
    // The names of the entries to show (the invisible list).
    virtual void SetHiddenListTexts(const std::vector<QString>& texts) = 0;
    virtual void ClearColoursList() = 0;
    // Spinner on, list off while previews load; and back.
    virtual void SetColoursListBusy(bool busy) = 0;
    virtual int SelectedColourTag() const = 0;
    virtual void ClearColoursListSelection() = 0;
    // Starts the texture worker for the entries (it fills the colours list
    // and the download lists' shown entries on the GUI thread).
    virtual void StartTextureWorker(const std::vector<TColourEntry*>& entries) = 0;
    virtual bool TextureWorkerRunning() const = 0;
    // The message under the colour picker; empty clears it.
    virtual void SetColourPickerMessage(const QString& text) = 0;

    // ---- the tile layout dialog ----
    // Shows the dialog modally with the settings; true when OK accepted
    // them (then `settings` holds what the user chose).
    virtual bool RunTileLayoutDialog(TTileLayoutSettings& settings) = 0;
};

// ---- the commands ------------------------------------------------------------------

class TilesCommands {
public:
    // Document, window and the download lists are not owned and must outlive this.
    TilesCommands(TObjectsManager& document, TTilesWindow& window, TDownloadLists& lists);
    ~TilesCommands();
    TilesCommands(const TilesCommands&) = delete;
    TilesCommands& operator=(const TilesCommands&) = delete;

    // ======== tile catalogue browsing ========
    // After the tile catalogue was loaded: the node list from the loader's
    // tree. The producers are ProducerItems(Nodes()).
    void CatalogueLoaded();
    const TTileNodeList& Nodes() const { return nodes_; }
    // Lists the tiles of the node at `position` that the filter lets
    // through and whose thumbnail can be had, in the node's order; tiles
    // without a thumbnail yet get it on a worker and are listed as it comes.
    // A negative position or one without a node does nothing.
    void FillTileList(int position);
    // True while thumbnails of the current list are still being made.
    bool TileListFilling() const;
    TTile* GetShownTile(int tag) const;
    // The tiles the list shows, in its order (a row's tag is its index).
    const std::vector<TTile*>& ShownTiles() const { return shownTiles_; }
    // The tag of a tile on that list, put at its end when it is not on it
    // (no row is added: the rows come with FillTileList).
    int OfferTile(TTile* tile);
    // Which kinds of tile the next list shows.
    const TTileKindFilter& Filter() const { return filter_; }
    void SetFilter(const TTileKindFilter& filter) { filter_ = filter; }
    // Single tiles (true) or whole surfaces: what a dropped tile does.
    bool SingleTileMode() const { return singleTileMode_; }
    void SetSingleTileMode(bool single) { singleTileMode_ = single; }
    // Shift held (sampled by the caller) or single-tiles mode.
    bool IsSingleTileMode(bool shiftHeld) const { return shiftHeld || singleTileMode_; }
    // The rotation buttons: the selected floor zone's tiles turned to 0, 45
    // or 90 degrees (the texture is mapped again, the angle stored).
    void onTileAngleChange(float angle);

    // ======== tile application ========
    bool TileDragOver(int x, int y, bool shiftHeld);
    void TileDragDrop(int x, int y, bool shiftHeld);
    // Lays the dragged tile (the list's selected one) on the zone under the
    // point, or replaces or removes the decorative tile there
    // (TObjectsManager::DropTileOnSurface).
    void DropTileOnSurface(int x, int y);
    // The dragged tile into the grid cell under the point
    // (TObjectsManager::InsertTileAtPoint). False only when the point is on
    // a decorative tile.
    bool InsertSingleTile(int x, int y);
    // The tile laid on the surface's layer (or its zone zoneName); null for none.
    TTile* GetTileOfLayer(const TSurfaceRef& surface, const std::string& zoneName);
    // Delete with a decorative tile selected.
    bool SelectedTile3DLayerDelete1Execute();
    // Ctrl+Alt+L: whether projects of another element database are opened.
    void IgnoreProjectDBVersion1Execute();
    // The dragged tile: set by the drag start from the list's selection.
    TTile* DraggedTile() const;

    // The band angles last accepted in the tile layout settings (three); a
    // tile laid on a wall band gives the band its angle.
    const float* BandTileAngles() const { return bandTileAngles_; }
    void SetBandTileAngles(float bottom, float middle, float top);

    // ======== surface selection ========
    // The panel follows the selection (the document's selected surface):
    // every change starts from the panel of nothing selected, and then shows
    // what the new selection offers.
    void OnSceneSelectionChanged(const TSurfaceRef& selected);
    // A new room: its scene replaced the old one's, selection and all.
    void ShowNothingSelected();
    void OnCupboardSelectionChanged(const TSurfaceRef& selected);
    // A single click on a wall: the colours page with the walls' paints and
    // wallpapers (a zone's own come with a double click on it). The left
    // column keeps its layout.
    void SelectSurfaceForFinishing(const TSurfaceRef& selected);
    void UpdateTileSettingsCommand();
    // The texture worker has filled the colours list.
    void ColourListLoaded();
    // The entry a row of the colours list stands for; null outside.
    TDaneTeksturyObiektu* GetShownTexture(int tag) const;

    // ======== colours and textures ========
    bool TeksturaDragOver(int x, int y);
    void TeksturaDragDrop(int x, int y, bool shiftHeld);
    // The colour picker's colour (0xRRGGBB as QColor::rgb gives it) on the
    // selected element layer.
    void ColorQuad1Change(std::uint32_t rgb);

    // ======== tile layout settings ========
    // Fills the settings for the selected wall or tiled floor zone (for an
    // element's layer that shows a zone's tiles: that zone's); nothing
    // without a selected layer, or for a floor zone without a tile.
    std::optional<TTileLayoutSettings> PrepareTileLayout();
    // What OK does with the settings on the selected wall or floor zone.
    void ApplyTileLayout(const TTileLayoutSettings& settings);
    // Both, with the dialog in between.
    void KafleProperties1Execute();

private:
    // What the layout dialog was opened for, kept from PrepareTileLayout to
    // ApplyTileLayout. The surface, not its mesh: a rebuild while the dialog
    // is open makes the meshes anew.
    struct LayoutTarget {
        TSurfaceRef zone;               // a floor zone
        TWallSegment* wall = nullptr;   // or this wall
        std::string bandNames[3];
        // The tile of each band (of the floor zone in [0]) and the angle of
        // the texture it shows now; null without a tile.
        TTile* tiles[3] = {nullptr, nullptr, nullptr};
        std::int32_t keyAngles[3] = {0, 0, 0};
    };

    TMyOpenGL* View() const;
    TTextureManager* Textures() const;
    enum class SelectedSurface { None, Wall, Floor, Element };
    // The page tabs for what is selected: the one place that sets them.
    void ShowTabsFor(SelectedSurface surface, bool offered);
    // What every selection starts from: the panel of nothing selected.
    void ResetPanel();
    // Nothing selected has nothing to colour: the last selection's colours
    // and the colour picker's tab go.
    void OfferNothingToColour();
    // A wall clicked as a whole: what the walls can be painted or papered with.
    void OfferWallFinishes();
    TColourEntry* ColourEntryOf(TDaneTeksturyObiektu* record);
    void ReloadColours(std::vector<TDaneTeksturyObiektu*> matches);
    void AddTileRow(TTile* tile, const QImage& thumbnail);
    // The rows the pictures' worker handed back, added a slice at a time:
    // a worker that hands back thousands at once (tiles of one picture)
    // does not hold the GUI thread while they go into the list.
    void AddPendingRows();
    void TileListDone();
    TModelEdits& edits_;
    TSceneFollower& scene_;
    TCommandServices& services_;
    TTilesWindow& window_;
    TDownloadLists& lists_;
    TTileNodeList nodes_;
    TTileKindFilter filter_;
    std::vector<TTile*> shownTiles_;
    bool singleTileMode_ = false;
    float bandTileAngles_[3] = {0.0f, 0.0f, 0.0f};
    std::unique_ptr<TilePictureWorkers> pictures_;
    int fillJob_ = -1;
    std::deque<std::pair<TTile*, QImage>> pendingRows_;
    std::unique_ptr<QTimer> rowsTimer_;
    bool fillEnded_ = false;  // the worker has handed back its last row
    int listedPosition_ = -1;
    bool tileListBusy_ = false;
    // The colour entries, one per object-texture record for the whole run:
    // a preview that failed once is not asked for again.
    std::map<TDaneTeksturyObiektu*, std::unique_ptr<TColourEntry>> colourEntries_;
    std::map<TColourEntry*, TDaneTeksturyObiektu*> colourEntryOwners_;
    std::vector<TDaneTeksturyObiektu*> hiddenEntries_;
    bool coloursBusy_ = false;
    bool selectionGoneWhileLoading_ = false;  // the last selection change while the list loaded cleared it
    bool wallClickedWhileLoading_ = false;    // ... or was a wall clicked as a whole
    bool refusalShown_ = false;  // the hint line says why a tile drag was refused
    std::unique_ptr<LayoutTarget> layout_;
};

}  // namespace tessavo::app
