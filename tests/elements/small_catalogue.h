/*
 * Builds one fixed catalogue in memory from literal values. Its groups, textures, elements and
 * layer links refer to each other by plain integer ids, and nothing here checks them, so an id
 * that changes has to change wherever it is used. Each call returns a fresh object, which a test
 * may alter without touching another test's data.
 */
#pragma once
// One small element catalogue, written in either form by the tests.
#include "catalogue/testing/ElementCatalogueWriter.h"

namespace tessavo::test {

inline tessavo::testing::ElementCatalogue SmallCatalogue()
{
    using namespace tessavo::testing;
    ElementCatalogue c;
    c.Groups = {{1, -1, "Lazienka"}, {2, 1, "Wanny"}, {3, 1, "Umywalki"}, {4, -1, "Kuchnia"}};
    // The names are CP1250 bytes. The last one is split after \x8C because a hex escape takes in
    // all hex digits that follow, and the c of ciana is one.
    c.Textures = {
        {1, "Bialy_polysk", "bialy", 300, 300, "KOLORY"},
        {2, "Dab_jasny", "dab", 600, 600, ""},
        {3, "P\xB3ytka_szara", "plytka", 300, 600, ""},
        {4, "\x8C" "ciana_bez", "bez", 100, 100, ""},
    };
    CatalogueElement bath;
    bath.Id = 1;
    bath.GroupId = 2;
    bath.Name = "A wanna";
    bath.Producer = "Kolo";
    bath.SizeX = 1700;
    bath.SizeY = 750;
    bath.SizeZ = 600;
    bath.SyncCode = 123;
    bath.OrderKind = 1;
    bath.Model = "wanna";
    bath.SizeText = "170x75";
    bath.Description = "akryl";
    bath.Price = 1250.5f;
    bath.LayerTextures = {{"KORPUS", {1, 2}}, {"*", {2}}};
    CatalogueElement basin;
    basin.Id = 2;
    basin.GroupId = 3;
    basin.Name = "B umywalka";
    basin.Producer = "Cersanit";
    basin.SizeX = 600;
    basin.SizeY = 450;
    basin.SizeZ = 200;
    basin.InsertionHeight = -10;
    basin.SyncCode = 7;
    basin.OrderKind = 3;
    basin.Model = "umywalka";
    basin.Description = "ceramika";
    basin.Price = 300;
    basin.CupboardType = 2;
    CatalogueElement hidden;
    hidden.Id = 3;
    hidden.GroupId = 3;
    hidden.Name = "C ukryta";
    hidden.Model = "ukryta";
    hidden.Active = false;
    CatalogueElement cabinet;
    cabinet.Id = 4;
    cabinet.GroupId = 4;
    cabinet.Name = "D szafka";
    cabinet.Producer = "Kolo";
    cabinet.SizeX = 400;
    cabinet.SizeY = 300;
    cabinet.SizeZ = 800;
    cabinet.InsertionHeight = 1200;
    cabinet.OrderKind = 2;
    cabinet.Model = "szafka";
    cabinet.SizeText = "40x30";
    c.Elements = {bath, basin, hidden, cabinet};
    c.LayerLinks = {{"FLOOR", {3}}, {"WALLS0", {3, 4}}};
    return c;
}

}  // namespace tessavo::test
