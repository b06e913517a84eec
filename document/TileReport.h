#pragma once
// The tile report: how much of each catalogue tile the project uses. The
// document's MakeTilesReport empties it, adds one entry for every tiled floor
// zone, tiled wall zone and inserted decorative tile, and merges the entries
// per tile; the cost report then walks the merged entries in order.
//
//     TTileReportItemManager* report = TTileReportItemManager::Instance();
//     for (TTileReportItem* i = report->NextItem(nullptr); i; i = report->NextItem(i))
//         ...  // i->Key, i->Area (m2), i->Pieces
//
// One manager for the program, made on the first Instance() and kept until
// DestroyInstance() (the end of the run); its items stay until the next
// report. GUI thread only.
#include <memory>
#include <utility>
#include <vector>

class TTile;

// One entry: the tile (borrowed, compared by address only) with its area in
// square metres and its number of pieces.
struct TTileReportItem {
    TTile* Key = nullptr;
    double Area = 0.0;
    double Pieces = 0.0;
};

// The next whole number at or above a quantity, where a value within
// `noise` of a whole number is that number. Areas come from face areas of
// single-precision meshes, off by a few square millimetres: a zone of 4.8 m2
// measured as 4.8000025 m2 takes 96 tiles of 0.05 m2, not 97. The noise is
// one area for every count, so 16,000.1 tiles of 2.5 cm mosaic are 16,001.
double RoundUpQuantity(double value, double noise);
// The measuring noise of a zone's area, square metres (20 mm2).
inline constexpr double kAreaNoise = 2e-5;
// Of a piece count handed over as it is.
inline constexpr double kPieceNoise = 1e-3;
// Pieces of tileArea (square metres) that cover area, cut pieces counted
// whole; 0 for a tile without size.
double PiecesForArea(double area, double tileArea);

class TTileReportItemManager {
public:
    static TTileReportItemManager* Instance();
    static void DestroyInstance();

    TTileReportItemManager();
    ~TTileReportItemManager();
    TTileReportItemManager(const TTileReportItemManager&) = delete;
    TTileReportItemManager& operator=(const TTileReportItemManager&) = delete;

    void Clear();
    // Appends an entry for the tile; each amount is taken up to the next
    // whole number while RoundUp is set (before any merging: zones of 2.3 and
    // 1.2 m2 of one tile give 3 + 2). A null key adds nothing.
    void Add(TTile* key, const double& area, const double& pieces);
    // The first item for null; the one after `previous`; null after the last
    // or for an item this manager does not hold.
    TTileReportItem* NextItem(const TTileReportItem* previous) const;
    // One item per key, at the position of the key's first entry, holding the
    // sums of its entries.
    void MergeByKey();

    int Count() const { return static_cast<int>(Items.size()); }

    // Entries in the order they were added; the key of a pair is its item's Key.
    std::vector<std::pair<TTile*, std::unique_ptr<TTileReportItem>>> Items;
    bool RoundUp = true;
};
