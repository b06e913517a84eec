// Layer-texture files of user objects: any bytes must load or be refused
// without touching more than the element's object textures and price, and
// the element gets one object texture for each "Layer" of a "LayerTextures"
// that names a material: at least one for each naming the database's own
// texture file exactly, at most one for each naming any.
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "fuzz/support/fuzz_files.h"

#include <tinyxml2.h>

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

    int named = 0, exact = 0;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) == tinyxml2::XML_SUCCESS) {
        for (const tinyxml2::XMLElement* top = doc.FirstChildElement("LayerTextures"); top;
             top = top->NextSiblingElement("LayerTextures"))
            for (const tinyxml2::XMLElement* l = top->FirstChildElement("Layer"); l; l = l->NextSiblingElement("Layer"))
                if (const char* material = l->Attribute("MaterialName")) {
                    ++named;
                    if (std::string(material) == "/cache/kolory/dab.jpg") ++exact;
                }
    }
    const int count = e.GetObjectTextures()->Count();
    if (count > named || count < exact) __builtin_trap();
    return 0;
}
