// A whole element package (the zip of eight dataset files) loaded as the
// element database loads it: any archive loads or is refused, every element's
// cache paths stay in the catalogue's folder, an element's colour schemes
// stay bounded, and what was read is found by its key.
#include "catalogue/CatalogueDatasets.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "fuzz/support/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = tessavo::fuzz::FreshFolder("package");
    tessavo::fuzz::Write(root / "elements.db3", data, size);
    TDataModule3 module;
    try {
        module.LoadCatalogue(root / "elements.db3");
    } catch (const std::exception&) {
        return 0;  // refused whole
    }
    TElemBase db(nullptr);
    db.DataFolder = root / "cat" / "";
    fs::create_directories(db.DataFolder);
    try {
        db.ReadGroupsFromDataSets(module);
        db.ReadMaterials(module);
        db.ReadElementsFromDataSets(module);
    } catch (const std::exception&) {
        // A value that does not convert ends the reading, as in the program.
    }
    for (TElement* e : db.Elements->Items()) {
        for (const fs::path& p : {e->GetPreviewPath(), e->GetModelPath(), e->GetBaseData()->MakePlanSymbolPath()})
            if (!p.empty() && !tessavo::fuzz::Inside(p, db.DataFolder)) __builtin_trap();
        if (e->GetObjectTextures()->Count() > 10000) __builtin_trap();
        const int32_t id = e->GetBaseData()->Id;
        TElement* found = db.FindElementById(id, false);
        if (!found || found->GetBaseData()->Id != id) __builtin_trap();
    }
    for (const auto& t : db.Textures) {
        if (!t->TextureFilePath.empty() && !tessavo::fuzz::Inside(t->TextureFilePath, db.DataFolder)) __builtin_trap();
        TTeksturaElementu* found = db.FindTextureById(t->Id);
        if (!found || found->Id != t->Id) __builtin_trap();
    }
    return 0;
}
