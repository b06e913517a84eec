#include "catalogue/ElemBase.h"

#include "catalogue/Element.h"
#include "catalogue/TileTexture.h"

#include <cstdio>
#include <cstdlib>

TElemBase::TElemBase(TParametryBaz* catalogue)
    : Elements(std::make_unique<TElementsManagment>()),
      SecondElements(std::make_unique<TElementsManagment>()),
      Guid(QUuid::createUuid()),
      Catalogue(catalogue)
{
    if (std::getenv("TESSAVO_TRACE"))
        std::fprintf(stderr, "TElemBase::TElemBase\n");
    if (!Catalogue)
        return;
    ReadDatabase();
}

TElemBase::~TElemBase()
{
    // The elements first: their object textures point at the textures.
    Elements.reset();
    SecondElements.reset();
    MaterialMap.clear();
}

int TElemBase::ReadDatabase()
{
    // Reading the catalogue file arrives with the dataset engine.
    return -1;
}
