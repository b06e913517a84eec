// Readers of a tag-format element database: the tables GRUPY, ELEMENTY,
// TEKSTURY and WARSTWY_N.
//
// ELEMENTY may carry an optional column "CupboardType": the element's role in
// the cupboard designer (0 base cupboard, 1 wall cupboard, ... as the designer
// numbers them). An element without it, or with a value that is not an
// integer, has no cupboard role (kNoCupboardType).
//
// TEKSTURY may carry an optional column "KOD_SYNCHRONIZACJI": the texture's
// code in the shop data, kept as text the way a package's material keeps it,
// so that the room colour schemes (which name textures by this code) also
// find their textures in a tag-format database. Without it the code is empty.
//
// Colour schemes, optional, in the names a dataset package gives them:
// ELEMENTY's column "KOLORYSTYKI" lists an element's scheme ids, each followed
// by ";"; the table KOLORYSTYKI (KOLORYSTYKA_ID, NAZWA, CENA,
// PARY_WARSTW_I_MATERIALOW: pair ids, each followed by ";") names them, and
// the table PARY_WARSTW_I_MATERIALOW (PARY_WARSTW_I_MATERIALOW_ID, WARSTWY and
// MATERIALY_ID, both separated by ";") gives their layers and materials. A
// scheme gets, for each layer of its pairs, the layer's first material, as a
// package's scheme does. Unlike a package, the schemes add no layer textures:
// WARSTWY_N gives an element its textures, and must list every material its
// schemes name (a scheme puts on a layer only what the element offers).
// Without the table KOLORYSTYKI the database has no schemes at all.
#include "catalogue/ElemBase.h"

#include "catalogue/ElemBaseRules.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"

#include <map>
#include <set>

namespace el = tessavo::elements;

namespace {

// The most layer-to-material pairs the schemes of one element make.
constexpr int kMaxSchemePairsPerElement = 10000;

}  // namespace

TElement* TElemBase::NewElement() const
{
    auto* e = new TElement;
    e->DatabaseGuid = Guid;
    return e;
}

void TElemBase::FinishElement(TElement* element, const el::ElementRowValues& row)
{
    TElementDaneBazowe* b = element->GetBaseData();
    b->InsertionHeight = row.InsertionHeight;
    el::ApplyBelowFloor(b->InsertionHeight, b->BelowFloor);
    b->Description = el::JoinDescription(row.SizeText, row.Description);
    b->SetSize(row.SizeX, row.SizeY, row.SizeZ);
    // Whether the data folder is there, asked once for all the elements.
    if (!dataFolderExists_) {
        std::error_code ec;
        dataFolderExists_ = std::filesystem::is_directory(DataFolder, ec);
    }
    b->SetFolderAndModelName(DataFolder, row.ModelName, *dataFolderExists_);
    b->SetPreviewName(row.PreviewName);
    b->DatabaseId = static_cast<int32_t>(DatabaseId);
    Elements->Add(element);
}

void TElemBase::ReadGroups(FlatTextParser& db)
{
    Groups.clear();
    if (!db.SelectTable("GRUPY"))
        return;
    db.SortRowsByColumn("PARENTID", true);
    for (int row = 0; row < db.RowCount(); ++row) {
        auto group = std::make_unique<TTreeStruct>();
        group->Id = el::ReadIntOr(db.FieldText("ID", row), -1);
        group->ParentId = el::ReadIntOr(db.FieldText("PARENTID", row), -1);
        Groups.emplace_back(el::Trim(db.FieldText("NAME", row)), std::move(group));
    }
    db.ClearSelection();
}

void TElemBase::ReadElements(FlatTextParser& db)
{
    ForgetLookups();
    if (!db.SelectTable("ELEMENTY"))
        return;
    db.SortRowsByColumn("NAME", false);
    const bool hasCupboardType = db.ColumnIndex("CupboardType") >= 0;
    for (int row = 0; row < db.RowCount(); ++row) {
        const std::string active = db.FieldText("active", row);
        if (tessavo::platform::EqualsAsciiNoCase(active, "FALSE"))
            continue;
        TElement* e = NewElement();
        TElementDaneBazowe* b = e->GetBaseData();
        b->Id = el::ReadIntOr(db.FieldText("ID", row), -1);
        b->GroupId = std::to_string(el::ReadIntOr(db.FieldText("PARENTID", row), -1));
        b->Name = db.FieldText("NAME", row);
        b->Producer = db.FieldText("PRODUCENT", row);
        b->SyncCode = std::to_string(el::ReadIntOr(db.FieldText("KOD_SYNCHRONIZACJI", row), 0));
        b->OrderKind = el::OrderKindFromOrder(el::ReadIntOr(db.FieldText("ORDER", row), 0));
        b->Price = el::ReadTagPrice(db.FieldText("CENA", row));
        if (hasCupboardType)
            b->CupboardType = el::ReadIntOr(db.FieldText("CupboardType", row), kNoCupboardType);

        el::ElementRowValues v;
        v.SizeX = el::ReadFloatOr0(db.FieldText("S", row));
        v.SizeY = el::ReadFloatOr0(db.FieldText("G", row));
        v.SizeZ = el::ReadFloatOr0(db.FieldText("W", row));
        v.InsertionHeight = el::ReadFloatOr0(db.FieldText("WWSTAW", row));
        v.SizeText = db.FieldText("WYMIARY", row);
        v.Description = db.FieldText("OPIS", row);
        v.ModelName = db.FieldText("PATH", row);
        v.PreviewName = v.ModelName;
        FinishElement(e, v);
    }
    db.ClearSelection();
}

void TElemBase::ReadTextures(FlatTextParser& db)
{
    ForgetLookups();
    Textures.clear();
    if (!db.SelectTable("TEKSTURY"))
        return;
    db.SortRowsByColumn("ID", true);
    for (int row = 0; row < db.RowCount(); ++row) {
        const std::string path = db.FieldText("PATH", row);
        if (path.empty())
            continue;
        // The picture's name becomes a cache path: a plain file name only.
        const std::string safe = el::SafeFileName(path);
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = el::ReadIntOr(db.FieldText("ID", row), -1);
        t->Name = el::UnderscoresToSpaces(db.FieldText("NAME", row));
        if (!safe.empty() && !DataFolder.empty()) {
            t->TextureFilePath = (DataFolder / "kolory" / tessavo::PathFromAnsi(safe + ".jpg")).string();
            t->PreviewFilePath =
                (DataFolder / "kolory" / "preview" / tessavo::PathFromAnsi(safe + ".jpg")).string();
        }
        t->Width = static_cast<float>(el::ReadIntOr(db.FieldText("W", row), 0));
        t->Height = static_cast<float>(el::ReadIntOr(db.FieldText("H", row), 0));
        t->CategoryName = el::Trim(db.FieldText("GROUPT", row));
        t->SyncCode = db.FieldText("KOD_SYNCHRONIZACJI", row);
        if (t->CategoryName.empty())
            t->CategoryName = el::CategoryFor(t->Name);
        Textures.push_back(std::move(t));
    }
    db.ClearSelection();
}

bool TElemBase::ReadLayerLinks(FlatTextParser& db)
{
    if (!db.SelectTable("WARSTWY_N"))
        return false;
    LayerLinks.clear();
    db.SortRowsByColumn("OBJECTID", true);
    if (db.RowCount() == 0) {
        db.ClearSelection();
        return false;
    }
    int32_t previousObject = -1;
    TElement* element = nullptr;
    int32_t lastTextureId = -1;
    TTeksturaElementu* lastTexture = nullptr;
    for (int row = 0; row < db.RowCount(); ++row) {
        std::string layer = db.FieldText("LayerName", row);
        if (layer.empty())
            layer.push_back('*');  // any layer
        const int32_t objectId = el::ReadIntOr(db.FieldText("ObjectID", row), -1);
        if (objectId != previousObject) {
            element = FindElementById(objectId, false);
            previousObject = objectId;
        }
        const std::vector<std::string> ids = el::SplitTerminated(db.FieldText("TextureID", row));
        bool first = true;
        for (const std::string& item : ids) {
            const int32_t textureId = el::ReadIntOr(item, -1);
            const bool isDefault = first;
            first = false;
            if (element) {
                if (textureId != lastTextureId) {
                    lastTextureId = textureId;
                    lastTexture = FindTextureById(textureId);
                }
                if (lastTexture)
                    element->GetObjectTextures()->Add(lastTexture, isDefault ? 1 : 0, layer);
            } else {
                auto link = std::make_unique<TLayersLink>();
                link->ObjectId = objectId;
                link->TextureId = textureId;
                link->LayerName = layer;
                link->Default = isDefault;
                LayerLinks.push_back(std::move(link));
            }
        }
    }
    db.ClearSelection();
    return true;
}

void TElemBase::ReadColourSchemes(FlatTextParser& db)
{
    ForgetLookups();
    ColourSchemes.reset();
    LayerMaterialPairs.reset();
    // The first row of an id counts.
    std::map<int32_t, std::pair<std::string, std::string>> pairs;  // id -> layers, materials
    if (db.SelectTable("PARY_WARSTW_I_MATERIALOW")) {
        for (int row = 0; row < db.RowCount(); ++row)
            pairs.try_emplace(el::ReadIntOr(db.FieldText("PARY_WARSTW_I_MATERIALOW_ID", row), -1),
                              db.FieldText("WARSTWY", row), db.FieldText("MATERIALY_ID", row));
        db.ClearSelection();
    }
    struct SchemeRow {
        std::string name, price, pairIds;
    };
    std::map<int32_t, SchemeRow> schemes;
    if (!db.SelectTable("KOLORYSTYKI"))
        return;
    for (int row = 0; row < db.RowCount(); ++row)
        schemes.try_emplace(el::ReadIntOr(db.FieldText("KOLORYSTYKA_ID", row), -1),
                            SchemeRow{db.FieldText("NAZWA", row), db.FieldText("CENA", row),
                                      db.FieldText("PARY_WARSTW_I_MATERIALOW", row)});
    db.ClearSelection();
    ColourSchemes = std::make_unique<TKolorystykiList>();
    LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();

    if (!db.SelectTable("ELEMENTY"))
        return;
    std::set<TElement*> done;  // an element's first row lists its schemes
    std::set<int32_t> listedSchemes;  // in ColourSchemes already (-1, no id, every time)
    for (int row = 0; row < db.RowCount(); ++row) {
        TElement* element = FindElementById(el::ReadIntOr(db.FieldText("ID", row), -1), false);
        if (!element || !done.insert(element).second)
            continue;
        std::set<int32_t> schemesDone;
        int budget = kMaxSchemePairsPerElement;
        for (const std::string& item : el::SplitTerminated(db.FieldText("KOLORYSTYKI", row))) {
            // -1 is no scheme (an element's scheme id when it has none).
            const int32_t schemeId = el::ReadIntOr(item, -1);
            const auto found = schemes.find(schemeId);
            if (schemeId == -1 || found == schemes.end() || !schemesDone.insert(schemeId).second)
                continue;
            TKolorystyka scheme;
            scheme.Id = schemeId;
            scheme.PairKey = schemeId;
            scheme.ElementId = element->GetBaseData()->Id;
            scheme.Name = found->second.name;
            scheme.Price = found->second.price;
            std::set<int32_t> pairsDone;
            for (const std::string& pairItem : el::SplitTerminated(found->second.pairIds)) {
                const int32_t pairId = el::ReadIntOr(pairItem, -1);
                const auto pair = pairs.find(pairId);
                if (pair == pairs.end() || !pairsDone.insert(pairId).second)
                    continue;
                // Never empty: an empty text is one empty item (no material, -1).
                const std::vector<std::string> materials = el::Distinct(el::SplitSeparated(pair->second.second));
                for (const std::string& layer : el::Distinct(el::SplitSeparated(pair->second.first))) {
                    if (budget-- <= 0)
                        break;
                    scheme.Pairs.Add({schemeId, el::ReadIntOr(materials.front(), -1), layer});
                }
            }
            element->GetColourSchemes()->Add(scheme);
            if (schemeId == -1 || listedSchemes.insert(schemeId).second) {
                ColourSchemes->Add(scheme);
                for (const TParaWarstwaMaterial& p : scheme.Pairs.Items)
                    LayerMaterialPairs->Add(p);
            }
        }
    }
    db.ClearSelection();
}
