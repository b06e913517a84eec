// Layer-texture files of user objects: any bytes must load or be refused
// without touching more than the element's object textures and price.
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "fuzz/support/fuzz_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = tessavo::fuzz::Folder() / "layers.xml";
    tessavo::fuzz::Write(file, data, size);

    static TElemBase db(nullptr);
    if (db.Textures.empty()) {
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = 1;
        t->TextureFilePath = "/cache/kolory/dab.jpg";
        db.Textures.push_back(std::move(t));
    }
    TElement e;
    (void)e.LoadLayerTextures(file, &db);
    for (int i = 0; i < e.GetObjectTextures()->Count(); ++i)
        if (e.GetObjectTextures()->GetAt(i)->Texture != db.Textures[0].get())
            __builtin_trap();
    return 0;
}
