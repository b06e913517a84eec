// What the surface panel offers for the surface selected in the 3D view: the
// paints, floor materials or colour variants of its colours page (filled by
// the texture worker), the floor rotation buttons, the colour-picker tab, the
// tile layout command and the icons for a selected decorative tile.
#include "app/commands/Tiles.h"
#include "platform/codepage/NoCase.h"
#include "platform/trace/Trace.h"

#include "catalogue/ElementEx.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/DocumentModel.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/codepage/CodePage.h"
#include "model3d/Object3D.h"
#include "net/NetModule.h"
#include "net/DownloadLists.h"
#include "net/WorkerHooks.h"
#include "platform/dataset/Dataset.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "walls/Walls.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace tessavo::app {

namespace {

using tessavo::platform::CompareCp1250NoCase;

constexpr int kSelectHint = 252;
constexpr int kPaintsAndWallpapers = 274;
constexpr int kOtherFloors = 275;
constexpr int kColourVariant = 276;
constexpr int kColoursAndTextures = 319;

bool StartsWithInsert(const std::string& name) { return view3d::StartsWith(name, "TILE_INSERT"); }
bool IsFrameFloor(const std::string& layerName) { return view3d::StartsWith(layerName, "PODLOGA_FRAMUGA"); }

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// An entry for any layer ("*" is kept as "") or for this one (case ignored).
bool EntryMatches(const TDaneTeksturyObiektu* entry, const std::string& layerName) {
    return entry && (entry->Name.empty() || entry->Name == "*" || CompareCp1250NoCase(entry->Name, layerName) == 0);
}

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareCp1250NoCase(a, b) < 0; }
};

std::string CategoryOf(const TDaneTeksturyObiektu* entry) {
    return entry && entry->Texture ? Trimmed(entry->Texture->CategoryName) : std::string();
}

// Colour variants of two or more categories: only those of the category that
// sorts first are offered.
void KeepFirstCategory(std::vector<TDaneTeksturyObiektu*>& matches) {
    std::vector<std::string> categories;
    for (const TDaneTeksturyObiektu* m : matches) {
        const std::string c = CategoryOf(m);
        if (c.empty()) continue;
        const bool known = std::any_of(categories.begin(), categories.end(),
                                       [&](const std::string& k) { return CompareCp1250NoCase(k, c) == 0; });
        if (!known) categories.push_back(c);
    }
    if (categories.size() < 2) return;
    std::sort(categories.begin(), categories.end(),
              [](const std::string& a, const std::string& b) { return CompareCp1250NoCase(a, b) < 0; });
    const std::string first = categories.front();
    std::erase_if(matches, [&](const TDaneTeksturyObiektu* m) { return CompareCp1250NoCase(CategoryOf(m), first) != 0; });
}

}  // namespace

void TilesCommands::ShowTabsFor(SelectedSurface surface, bool offered) {
    // The colours tab says what its list offers for the selection; without
    // a selection, or with nothing offered, it is the plain colours tab. The
    // tiles tab goes out only while an element's colour variants are offered
    // (tiles are laid on walls and floors).
    int text = kColoursAndTextures;
    if (offered) {
        switch (surface) {
            case SelectedSurface::Wall: text = kPaintsAndWallpapers; break;
            case SelectedSurface::Floor: text = kOtherFloors; break;
            case SelectedSurface::Element: text = kColourVariant; break;
            case SelectedSurface::None: break;
        }
    }
    window_.SetColoursTabText(text);
    window_.SetTilesTabEnabled(!(offered && surface == SelectedSurface::Element));
}

void TilesCommands::ResetPanel() {
    window_.SetBusyCursor(true);
    window_.ShowTileAngleButtons(false);
    window_.DisableSelectionCommands();
    window_.SetTileSettingsCommand(false);
    window_.ShowWallCaption(false);
    ShowTabsFor(SelectedSurface::None, false);
}

void TilesCommands::ShowNothingSelected() {
    ResetPanel();
    window_.SetBusyCursor(false);
}

void TilesCommands::OfferNothingToColour() {
    window_.SetColourPickerTabVisible(false);
    ReloadColours({});
}

void TilesCommands::OnSceneSelectionChanged(const TSurfaceRef& surface) {
    if (surface.IsNothing()) window_.SetStatusHint(kSelectHint);
    TMyOpenGL* view = View();
    if (surface.HasLayer() && StartsWithInsert(surface.layer)) {
        window_.EnableSelectionCommands();
        window_.SetDecorativeTileIcons();
    }
    // A load under way completes and shows its list; this selection changes
    // only the icons above and the layout command, which is for what is
    // selected now (or, gone, empties the list once it is loaded).
    if (window_.TextureWorkerRunning()) {
        selectionGoneWhileLoading_ = surface.IsNothing();
        wallClickedWhileLoading_ = false;
        if (!(view && view->State().InCupboardDesigner())) UpdateTileSettingsCommand();
        return;
    }
    if (view && view->State().InCupboardDesigner()) {
        OnCupboardSelectionChanged(surface);
        return;
    }

    ResetPanel();
    // A mesh selected as a whole, or one the room does not know, offers nothing.
    if (surface.IsNothing() || surface.kind == TSurfaceKind::Other || !surface.HasLayer()) {
        if (surface.IsNothing()) OfferNothingToColour();
        window_.SetBusyCursor(false);
        return;
    }
    const std::string& name = surface.layer;
    tessavo::platform::Trace("app", "ZAZNACZONA WARTSWA: " + name);

    std::vector<TDaneTeksturyObiektu*> matches;
    auto collect = [&](const TTeksturyObiektu* source) {
        if (!source) return;
        for (const auto& entry : source->Entries())
            if (EntryMatches(entry.get(), name)) matches.push_back(entry.get());
    };

    SelectedSurface shown = SelectedSurface::None;
    if (surface.IsWall() && !IsFrameFloor(name)) {
        shown = SelectedSurface::Wall;
        window_.SetColourPickerTabVisible(false);
        window_.ShowWallCaption(true);
        if (StartsWithInsert(name)) window_.SetDecorativeTileIcons();
        const TWalls* walls = edits_.GetWalls();
        collect(walls ? walls->WallTextures.get() : nullptr);
    } else if (surface.IsFloor() || IsFrameFloor(name)) {
        shown = SelectedSurface::Floor;
        window_.SetColourPickerTabVisible(false);
        window_.ShowTileAngleButtons(true);
        // The buttons show the angle the zone's tiles are turned to.
        window_.SetTileAngleButtons(surface.IsFloor() ? static_cast<int>(services_.SurfaceFloorTileAngle(surface)) : 0);
        collect(edits_.Model().ObjectTextures());
    } else {
        window_.SetColourPickerTabVisible(true);
        tessavo::platform::Trace("app", "selected_object 1");
        if (TElementEx* element = services_.ElementOfSurface(surface)) {
            shown = SelectedSurface::Element;
            window_.EnableSelectionCommands();
            collect(element->GetObjectTextures());
            window_.ShowColoursPage();
        }
    }
    ShowTabsFor(shown, !matches.empty());

    window_.EnlargeSurfacePanel();
    window_.ShowColoursPage();
    KeepFirstCategory(matches);
    ReloadColours(std::move(matches));
    window_.ClearColoursListSelection();
    window_.SetBusyCursor(false);
    UpdateTileSettingsCommand();
}

void TilesCommands::OnCupboardSelectionChanged(const TSurfaceRef& surface) {
    if (window_.TextureWorkerRunning()) {
        selectionGoneWhileLoading_ = surface.IsNothing();
        wallClickedWhileLoading_ = false;
        return;
    }
    ResetPanel();
    // A part selected as a whole (a click, a drop) has no surface to finish.
    if (surface.IsNothing() || !surface.HasLayer()) {
        if (surface.IsNothing()) OfferNothingToColour();
        window_.SetBusyCursor(false);
        return;
    }
    const std::string& name = surface.layer;
    std::vector<TDaneTeksturyObiektu*> matches;
    if (surface.IsElement()) {
        tessavo::platform::Trace("app", "cupboard selected");
        if (TElementEx* element = services_.ElementOfSurface(surface)) {
            window_.EnableSelectionCommands();
            if (const TTeksturyObiektu* source = element->GetObjectTextures())
                for (const auto& entry : source->Entries())
                    if (EntryMatches(entry.get(), name)) matches.push_back(entry.get());
            ShowTabsFor(SelectedSurface::Element, !matches.empty());
            window_.ShowColoursPage();
        }
    }
    window_.EnlargeSurfacePanel();
    ReloadColours(std::move(matches));
    window_.SetBusyCursor(false);
}

void TilesCommands::SelectSurfaceForFinishing(const TSurfaceRef& surface) {
    window_.SetColourPickerTabVisible(false);
    TMyOpenGL* view = View();
    if (view && view->State().InCupboardDesigner()) return;
    OnSceneSelectionChanged(surface);
    if (surface.IsWall() && !surface.HasLayer()) {
        // A list loading completes first; the walls' finishes follow it.
        if (window_.TextureWorkerRunning())
            wallClickedWhileLoading_ = true;
        else
            OfferWallFinishes();
    }
    // Only the page changes: a click that selects a wall leaves the left
    // column as it was.
    window_.ShowColoursPage();
}

void TilesCommands::OfferWallFinishes() {
    // The walls' list names a finish once for every zone it may go on; the
    // page shows it once (a drop finds the zone's own entry by its name).
    std::vector<TDaneTeksturyObiektu*> matches;
    std::set<std::string, NoCaseLess> names;
    const TWalls* walls = edits_.GetWalls();
    if (const TTeksturyObiektu* source = walls ? walls->WallTextures.get() : nullptr)
        for (const auto& entry : source->Entries())
            if (entry && entry->Texture && names.insert(entry->Texture->Name).second) matches.push_back(entry.get());
    KeepFirstCategory(matches);
    window_.ShowWallCaption(true);
    ShowTabsFor(SelectedSurface::Wall, !matches.empty());
    ReloadColours(std::move(matches));
    window_.ClearColoursListSelection();
}

void TilesCommands::UpdateTileSettingsCommand() {
    window_.SetTileSettingsCommand(false);
    if (!View()) return;
    const TSurfaceRef surface = services_.SelectedSurface();
    if (surface.IsWall()) {
        window_.SetTileSettingsCommand(true);
    } else if (surface.IsFloor() || surface.IsElement()) {
        // A tiled floor zone, or an element's layer that shows one's tiles.
        const TSurfaceRef zone = services_.LayoutZoneOf(surface);
        if (zone.HasLayer() && GetTileOfLayer(zone, std::string(view3d::kFloorName)))
            window_.SetTileSettingsCommand(true);
        else if (services_.LayoutOnAnotherLayer(surface))
            window_.SetStatusHint(kTextLayoutOnZoneLayer);  // why the command is not there
    }
}

// ---- the colours list ---------------------------------------------------------------

TColourEntry* TilesCommands::ColourEntryOf(TDaneTeksturyObiektu* record) {
    std::unique_ptr<TColourEntry>& entry = colourEntries_[record];
    if (!entry) {
        entry = std::make_unique<TColourEntry>();
        colourEntryOwners_[entry.get()] = record;
    }
    TTeksturaElementu* texture = record ? record->Texture : nullptr;
    if (entry->Texture != texture) {
        // Another record at the same address (a list made again): what
        // failed for the old one says nothing of this one.
        entry->Texture = texture;
        entry->Failed.store(false);
    }
    return entry.get();
}

void TilesCommands::ReloadColours(std::vector<TDaneTeksturyObiektu*> matches) {
    // A new room empties the lists behind the panel's back: then nothing is shown.
    if (lists_.HiddenColourList().size() != hiddenEntries_.size()) hiddenEntries_.clear();
    // The same entries as the list shows (or is loading): nothing to do.
    const std::set<TDaneTeksturyObiektu*> wanted(matches.begin(), matches.end());
    const std::set<TDaneTeksturyObiektu*> shown(hiddenEntries_.begin(), hiddenEntries_.end());
    if (wanted == shown && matches.size() == hiddenEntries_.size()) return;

    window_.ClearColoursList();
    lists_.ClearLoadedColourEntries();
    std::stable_sort(matches.begin(), matches.end(), [](const TDaneTeksturyObiektu* a, const TDaneTeksturyObiektu* b) {
        const std::string& x = a->Texture ? a->Texture->Name : std::string();
        const std::string& y = b->Texture ? b->Texture->Name : std::string();
        return CompareCp1250NoCase(x, y) < 0;
    });
    hiddenEntries_ = std::move(matches);
    std::vector<QString> texts;
    std::vector<TColourEntry*> entries;
    for (TDaneTeksturyObiektu* m : hiddenEntries_) {
        texts.push_back(m->Texture ? Cp1250ToQString(m->Texture->Name) : QString());
        entries.push_back(ColourEntryOf(m));
    }
    window_.SetHiddenListTexts(texts);
    lists_.SetHiddenColourList(entries);
    if (entries.empty()) return;
    coloursBusy_ = true;
    selectionGoneWhileLoading_ = false;
    wallClickedWhileLoading_ = false;
    window_.SetColoursListBusy(true);
    window_.StartTextureWorker(entries);
}

void TilesCommands::ColourListLoaded() {
    coloursBusy_ = false;
    window_.SetColoursListBusy(false);
    window_.ClearColoursListSelection();
    window_.SetBusyCursor(false);
    // The selection went while the list was loading (Esc): what came is for
    // a surface no longer selected.
    if (std::exchange(selectionGoneWhileLoading_, false)) {
        wallClickedWhileLoading_ = false;
        OfferNothingToColour();
    } else if (std::exchange(wallClickedWhileLoading_, false)) {
        const TSurfaceRef now = services_.SelectedSurface();
        if (now.IsWall() && !now.HasLayer()) OfferWallFinishes();
    }
}

TDaneTeksturyObiektu* TilesCommands::GetShownTexture(int tag) const {
    const std::vector<TColourEntry*>& shown = lists_.LoadedColourEntries();
    if (tag < 0 || tag >= static_cast<int>(shown.size())) return nullptr;
    const auto it = colourEntryOwners_.find(shown[static_cast<std::size_t>(tag)]);
    return it == colourEntryOwners_.end() ? nullptr : it->second;
}

}  // namespace tessavo::app
