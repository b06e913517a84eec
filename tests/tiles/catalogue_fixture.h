/*
 * Builds tile catalogue texts from plain rows and supplies one sample set of collections and
 * tiles. catalogueWriter turns both lists into tables and hands back the writer, so a test can
 * still choose plain text or gzip. The samples are tied by id: a tile's collection is matched
 * against the id of a collection row, and parentId against the id of another such row.
 */
#pragma once
// Generated tile catalogues for the manager and loader tests.
#include "catalogue/testing/FlatTextWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tiles_test {

struct Collection {
    std::string id, parentId, name, producer;
};
// Each field is text, so that a row can hold what is no number, such as x "x" or price "abc" in
// sampleTiles.
struct Tile {
    std::string collection, picture, name, id, x, y, price, type, countingMethod;
};

inline tessavo::testing::FlatTextWriter catalogueWriter(const std::vector<Collection>& collections,
                                                        const std::vector<Tile>& tiles,
                                                        const std::string& baseName = "Ceramika",
                                                        const std::string& lastChanges = "2024-05-01 10:20") {
    tessavo::testing::FlatTextWriter w;
    w.SetDate("2024-05-01");
    // An empty baseName leaves base_info out altogether, and lastChanges with it.
    if (!baseName.empty()) {
        w.AddTable("base_info", {"BASE_NAME", "LAST_CHANGES"});
        w.AddRow({baseName, lastChanges});
    }
    w.AddTable("t_collections", {"ID", "PARENTID", "NAME", "PRODUCER"});
    for (const auto& c : collections) w.AddRow({c.id, c.parentId, c.name, c.producer});
    w.AddTable("tiles", {"COLLECTION", "PICTURE", "NAME", "ID", "X", "Y", "PRICE", "TYPE", "COUNTING_METHOD"});
    for (const auto& t : tiles)
        w.AddRow({t.collection, t.picture, t.name, t.id, t.x, t.y, t.price, t.type, t.countingMethod});
    return w;
}

// Producer "Opoczno" (1) with collections "Bianco" (10, nested "Mini" 20) and
// "Empty" (11, no tiles); producer "Nobody" (2) without any tile; a row that
// points back at producer 1 from below "Mini" (a loop in the parent numbers).
inline std::vector<Collection> sampleCollections() {
    // Id 1 stands twice, under 0 and under 20, so going up from it runs 1, 20, 10, 1. Row 10 comes
    // before its parent.
    return {
        {"10", "1", "Bianco", "Opoczno"}, {"2", "0", "Nobody", "Nobody"}, {"1", "0", "Opoczno", "Opoczno"},
        {"11", "1", "Empty", "Opoczno"},  {"20", "10", "Mini", "Opoczno"}, {"1", "20", "Loop", "Opoczno"},
        {"12", "2", "Nothing", "Nobody"},
    };
}

// Collections 99 and -1 have no row in sampleCollections; prices come with a comma and with a dot.
inline std::vector<Tile> sampleTiles() {
    return {
        {"10", "b/gamma.jpg", "GAMMA", "101", "300", "600", "12,50", "2", "0"},
        {"10", "b/alpha.jpg", "Alpha", "102", "300", "300", "12.50", "1", "1"},
        {"10", "", "no picture", "103", "1", "1", "1", "1", "1"},
        {"10", "b/beta.jpg", "beta", "104", "x", "200", "abc", "3", "0"},
        {"20", "m/mini.jpg", "Mini tile", "201", "100", "100", "5", "9", "0"},
        {"99", "z/orphan.jpg", "Orphan", "990", "1", "1", "1", "1", "1"},
        {"-1", "r/root.jpg", "Root tile", "1", "1", "1", "1", "1", "1"},
        {"10", "../../escape.jpg", "Escape", "105", "1", "1", "1", "1", "1"},
    };
}

}  // namespace tiles_test
