// The element database readers on hostile input. The first byte picks the
// form: even, a tag-format database; odd, a dataset package whose datasets
// are the rest of the input cut at NUL bytes, one data packet per dataset in
// loading order. Whatever loads is read into a database and looked up: every
// element's cache paths stay in the catalogue's folder (a real one), and every
// element and texture read is found by its id. A tag-format database's row
// and cell counts fit its text (fuzz/support/flat_text_checks.h), and its
// fields are found by name at a cost that follows the text, however wide
// its first rows.
#include "catalogue/CatalogueDatasets.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ObjectTextures.h"
#include "fuzz/support/flat_text_checks.h"
#include "fuzz/support/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void lookups(TElemBase& db)
{
    for (TElement* e : db.Elements->Items()) {
        for (const std::filesystem::path& p :
             {e->GetPreviewPath(), e->GetModelPath(), e->GetBaseData()->MakePlanSymbolPath()})
            if (!p.empty() && !tessavo::fuzz::Inside(p, db.DataFolder))
                __builtin_trap();
        const int32_t id = e->GetBaseData()->Id;
        TElement* found = db.FindElementById(id, false);
        if (!found || found->GetBaseData()->Id != id)
            __builtin_trap();
    }
    // Every scheme an element has, the database lists (-1 is no scheme).
    for (TElement* e : db.Elements->Items())
        for (const TKolorystyka& s : e->GetColourSchemes()->Items)
            if (s.Id != -1 && db.GetColorScheme(s.Id).IsEmpty())
                __builtin_trap();
    for (const auto& t : db.Textures) {
        const TTeksturaElementu* found = db.FindTextureById(t->Id);
        if (!found || found->Id != t->Id)
            __builtin_trap();
    }
    (void)db.SelectElements("*", "*");
    (void)db.SelectElementsInPriceRange("*", "1,2,,3", 0, 1e9f);
    (void)db.FindElementById(1, true);
    (void)db.FindTextureById(1);
    TTeksturyObiektu floor, walls;
    db.GetTexturesForFloor(&floor);
    db.GetTexturesForWalls(&walls);
    for (TElement* e : db.Elements->Items()) {
        (void)e->GetPreviewPath();
        (void)e->GetModelPath();
        (void)db.GetColorScheme(e->GetBaseData()->Id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    TElemBase db(nullptr);
    static const std::filesystem::path folder = [] {
        const auto f = tessavo::fuzz::Folder() / "cat" / "";
        std::filesystem::create_directories(f);
        return f;
    }();
    db.DataFolder = folder;
    if ((data[0] & 1) == 0) {
        constexpr std::size_t kMaxText = 1 << 22;
        FlatTextParser parser;
        parser.SetMaxTextBytes(kMaxText);
        if (!parser.LoadDatabaseBytes(std::string(rest)))
            return 0;
        tessavo::fuzz::CheckFlatTextCounts(parser, rest, kMaxText);
        // Reading looks each field of each row up by name: a first row of
        // many cells is looked through once per name asked, not once per
        // row, so the names compared follow the text, not rows x columns.
        const std::uint64_t looked = FlatTextParser::ColumnsLookedThrough();
        db.ReadGroups(parser);
        db.ReadElements(parser);
        db.ReadTextures(parser);
        db.ReadLayerLinks(parser);
        db.ReadColourSchemes(parser);
        // Each column took a tag of its own; a narrow table is looked through
        // for every field of every row, a wide one once per name asked.
        const bool gzip = rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0x1f &&
                          static_cast<unsigned char>(rest[1]) == 0x8b;
        std::uint64_t tags = kMaxText;
        if (!gzip) {
            tags = 0;
            for (char c : rest)
                tags += c == '<';
        }
        if (FlatTextParser::ColumnsLookedThrough() - looked > 512 * (tags + 1))
            __builtin_trap();
    } else {
        TDataModule3 m;
        std::size_t start = 0;
        for (const auto& entry : TDataModule3::kFiles) {
            if (start > rest.size())
                break;
            std::size_t end = rest.find('\0', start);
            if (end == std::string_view::npos)
                end = rest.size();
            try {
                (m.*entry.Dataset).LoadFromXml(rest.substr(start, end - start));
            } catch (const tessavo::platform::DatasetError&) {
                // A refused packet leaves the dataset as it was (empty).
            }
            start = end + 1;
        }
        try {
            db.ReadGroupsFromDataSets(m);
            db.ReadMaterials(m);
            db.ReadElementsFromDataSets(m);
        } catch (const tessavo::platform::DatasetError&) {
            // A value that does not convert ends the reading, as it does in the program.
        }
    }
    lookups(db);
    return 0;
}
