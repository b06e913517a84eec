// The online tile catalogue: its "TILESDB" section (first input byte below
// 64) or its tag-format database interpreted into producers, collections and
// tiles. Any input loads or is refused; the local folder and every tile's
// picture stay below their folders, the tree stays within its limits, and
// the database's row and cell counts fit its text
// (fuzz/support/flat_text_checks.h).
#include "catalogue/TileTree.h"
#include "catalogue/TilesManager.h"
#include "fuzz/support/flat_text_checks.h"
#include "fuzz/support/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The configuration is read from the cache folder, which follows XDG_CACHE_HOME.
const fs::path& Cache() {
    static const fs::path cache = [] {
        const fs::path home = tessavo::fuzz::Folder() / "xdg";
        fs::create_directories(home);
        setenv("XDG_CACHE_HOME", home.c_str(), 1);
        return home / "tessavo";
    }();
    return cache;
}

void Section(const std::uint8_t* data, std::size_t size) {
    fs::create_directories(Cache());
    tessavo::fuzz::Write(Cache() / "config.php", data, size);
    TTilesManagerCustom3 m;
    if (!ReadOnlineBaseParameters(m, "", "", "config.php")) return;
    const auto& p = m.OnlineParameters();
    if (!tessavo::fuzz::Inside(p.localFolder / "x", Cache())) __builtin_trap();
    if (fs::path(p.localFileName).has_parent_path()) __builtin_trap();
    if (fs::exists(Cache() / "config.php")) __builtin_trap();  // read once and removed
}

void Database(const std::uint8_t* data, std::size_t size) {
    const fs::path root = tessavo::fuzz::FreshFolder("tiles");
    tessavo::fuzz::Write(root / "tiles.db", data, size);
    TTilesManagerCustom2 m;
    m.baseFolder = root / "";
    m.databaseFileName = "tiles.db";
    m.picturesFolder = root / "TILESPICT" / "";
    const bool loaded = m.LoadDatabase();
    if (const FlatTextParser* db = m.Database(); db && db->Loaded())
        tessavo::fuzz::CheckFlatTextCounts(*db, std::string_view(reinterpret_cast<const char*>(data), size),
                                           FlatTextParser::MaxTextBytes);
    if (!loaded) return;
    int nodes = 0;
    std::function<void(const TTileTreeNode*, int)> walk = [&](const TTileTreeNode* n, int depth) {
        if (++nodes > 1'000'000 || depth > TTilesManager_DatabaseVersion1::kMaxNestingDepth + 2) __builtin_trap();
        for (const auto& t : n->Tiles())
            if (!t->picturePath.empty() && !tessavo::fuzz::Inside(t->picturePath.Path(), m.picturesFolder))
                __builtin_trap();
        for (const auto& c : n->Children()) walk(c.get(), depth + 1);
    };
    walk(m.GetTileTree()->GetRoot(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (data[0] < 64)
        Section(data + 1, size - 1);
    else
        Database(data + 1, size - 1);
    return 0;
}
