// Readers of a dataset package: element groups, materials, elements with
// their layer textures, colour schemes and the floor's and walls' layer links.
//
// ClientDataSetElementy may carry an optional integer field "CupboardType":
// the element's role in the cupboard designer. An element without it (or
// with a null value) has no cupboard role (kNoCupboardType).
//
// Colour schemes: every scheme an inserted element lists in KOLORYSTYKI
// becomes a TKolorystyka of the element and of the database (id, name, price
// from ClientDataSetKolorystyki; pair key = the scheme's id) with one
// layer-to-material pair per layer of its pair records: the layer's first
// material, the one its object textures mark as the default.
#include "catalogue/ElemBase.h"

#include "catalogue/CatalogueDatasets.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBaseRules.h"
#include "catalogue/Element.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "platform/codepage/CodePage.h"
#include "platform/trace/Trace.h"

#include <optional>
#include <set>

namespace el = tessavo::elements;

namespace {

// The most colour-scheme textures, pairs and layer links one element record
// of a package makes.
constexpr int kMaxSchemeEntriesPerElement = 10000;

}  // namespace
using tessavo::platform::Dataset;
using tessavo::platform::Field;

namespace {

// Missing fields and null values read as the default.
int32_t intOf(const Dataset& ds, const char* name, int32_t fallback = 0)
{
    std::optional<Field> f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : fallback;
}

std::string textOf(const Dataset& ds, const char* name)
{
    std::optional<Field> f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

double floatOf(const Dataset& ds, const char* name)
{
    std::optional<Field> f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

bool boolOf(const Dataset& ds, const char* name)
{
    std::optional<Field> f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

bool isNull(const Dataset& ds, const char* name)
{
    std::optional<Field> f = ds.FindField(name);
    return !f || f->IsNull();
}

// Key search on a dataset that may have been loaded without a key index.
bool findKey(Dataset& ds, int32_t key)
{
    if (!ds.Active() || !ds.HasKeyIndex())
        return false;
    return ds.FindKey(tessavo::platform::FieldValue(key));
}

// A plain file name from a dataset value joined below folder; empty for
// an empty or unusable name.
std::string cachePath(const std::filesystem::path& folder, const std::string& name)
{
    const std::string safe = el::SafeFileName(name);
    if (safe.empty() || folder.empty())
        return {};
    return (folder / tessavo::PathFromAnsi(safe)).string();
}

}  // namespace

void TElemBase::ReadGroupsFromDataSets(TDataModule3& data)
{
    Groups.clear();
    Dataset& ds = data.ClientDataSetGrupyElementow;
    if (!ds.Active())
        return;
    for (bool on = ds.First(); on; on = ds.Next()) {
        auto group = std::make_unique<TTreeStruct>();
        group->Id = intOf(ds, "GRUPA_ID");
        group->ParentId = intOf(ds, "RODZIC_ID");
        if (group->Id == 0 && group->ParentId == 0)
            continue;
        Groups.emplace_back(textOf(ds, "NAZWA"), std::move(group));
    }
}

void TElemBase::ReadMaterials(TDataModule3& data)
{
    ForgetLookups();
    MaterialMap.clear();
    Textures.clear();
    Dataset& ds = data.ClientDataSetMaterialy;
    Dataset& groups = data.ClientDataSetGrupyMaterialow;
    if (!ds.Active())
        return;
    for (bool on = ds.First(); on; on = ds.Next()) {
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = intOf(ds, "MATERIAL_ID");
        t->Name = el::UnderscoresToSpaces(textOf(ds, "NAZWA"));
        t->SyncCode = textOf(ds, "KOD_SYNCHRONIZACJI");
        t->TextureFilePath = cachePath(DataFolder / "kolory", textOf(ds, "PLIK_TEKSTURY"));
        t->PreviewFilePath = cachePath(DataFolder / "kolory" / "preview", textOf(ds, "PLIK_PODGLADU"));
        t->Width = static_cast<float>(floatOf(ds, "ROZMIAR_X"));
        t->Height = static_cast<float>(floatOf(ds, "ROZMIAR_Y"));
        t->CategoryId = intOf(ds, "GRUPA_MATERIALOW_ID");
        if (findKey(groups, t->CategoryId))
            t->CategoryName = textOf(groups, "NAZWA");
        if (t->CategoryName.empty())
            t->CategoryName = el::CategoryFor(t->Name);
        t->Colour = el::ReadRgbHex(textOf(ds, "RGB_HEX"));
        if (!isNull(ds, "ALPHA"))
            t->Transparency = static_cast<float>(floatOf(ds, "ALPHA") * 100.0);
        MaterialMap.emplace(t->Id, t.get());  // the first material of an id stays
        Textures.push_back(std::move(t));
    }
}

void TElemBase::ReadElementsFromDataSets(TDataModule3& data)
{
    ForgetLookups();
    LayerLinks.clear();
    ColourSchemes = std::make_unique<TKolorystykiList>();
    LayerMaterialPairs = std::make_unique<TParyWarstwaMaterialList>();
    Dataset& ds = data.ClientDataSetElementy;
    Dataset& producers = data.ClientDataSetProducenci;
    Dataset& schemes = data.ClientDataSetKolorystyki;
    Dataset& pairs = data.ClientDataSetParyWarstwIMaterialow;
    if (!ds.Active())
        return;
    const bool hasCupboardType = ds.FindField("CupboardType").has_value();
    std::set<int32_t> listedSchemes;  // in ColourSchemes already (-1, no id, every time)
    for (bool on = ds.First(); on; on = ds.Next()) {
        const int32_t typeId = intOf(ds, "TYP_ID");
        TElement* element = nullptr;
        if (boolOf(ds, "WSTAWIALNY")) {
            element = NewElement();
            TElementDaneBazowe* b = element->GetBaseData();
            b->Id = intOf(ds, "ELEMENT_ID");
            b->GroupId = std::to_string(intOf(ds, "GRUPA_ID"));
            b->Name = textOf(ds, "NAZWA");
            if (findKey(producers, intOf(ds, "PRODUCENT_ID")))
                b->Producer = textOf(producers, "NAZWA");
            b->ProducerCode = textOf(ds, "KOD_PRODUCENTA");
            b->SyncCode = textOf(ds, "KOD_SYNCHRONIZACJI");
            b->OrderKind = el::OrderKindFromTypeId(typeId);
            b->ColourDescription = textOf(ds, "OPIS_KOLORU");
            b->Price = static_cast<float>(floatOf(ds, "CENA"));
            if (hasCupboardType)
                b->CupboardType = intOf(ds, "CupboardType", kNoCupboardType);

            el::ElementRowValues v;
            v.SizeX = static_cast<float>(floatOf(ds, "ROZMIAR_X"));
            v.SizeY = static_cast<float>(floatOf(ds, "ROZMIAR_Y"));
            v.SizeZ = static_cast<float>(floatOf(ds, "ROZMIAR_Z"));
            v.InsertionHeight = static_cast<float>(floatOf(ds, "WYSOKOSC_WSTAWIANIA"));
            v.SizeText = textOf(ds, "ROZMIAR");
            v.Description = textOf(ds, "OPIS");
            v.ModelName = textOf(ds, "PLIK_DWX");
            if (v.ModelName.size() >= 4)
                v.ModelName.resize(v.ModelName.size() - 4);  // without its extension
            v.PreviewName = textOf(ds, "PLIK_PODGLADU");
            FinishElement(element, v);
        }

        // The layer textures of the record's colour schemes. An id listed
        // again adds nothing more (a package that repeats its ids would
        // otherwise multiply them), and one record makes at most
        // kMaxSchemeEntriesPerElement textures, pairs and links.
        std::set<int32_t> schemesDone;
        int budget = kMaxSchemeEntriesPerElement;
        for (const std::string& schemeItem : el::SplitTerminated(textOf(ds, "KOLORYSTYKI"))) {
            const int32_t schemeId = el::ReadIntOr(schemeItem, -1);
            if (budget <= 0 || !schemesDone.insert(schemeId).second || !findKey(schemes, schemeId))
                continue;
            TKolorystyka scheme;
            scheme.Id = schemeId;
            scheme.PairKey = schemeId;
            scheme.ElementId = element ? element->GetBaseData()->Id : -1;
            scheme.Name = textOf(schemes, "NAZWA");
            scheme.Price = textOf(schemes, "CENA");
            const std::string pairIds = textOf(schemes, "PARY_WARSTW_I_MATERIALOW");
            std::set<int32_t> pairsDone;
            for (const std::string& pairItem : el::SplitTerminated(pairIds)) {
                const int32_t pairId = el::ReadIntOr(pairItem, -1);
                if (!pairsDone.insert(pairId).second || !findKey(pairs, pairId))
                    continue;
                const std::vector<std::string> layers = el::Distinct(el::SplitSeparated(textOf(pairs, "WARSTWY")));
                const std::vector<std::string> materials =
                    el::Distinct(el::SplitSeparated(textOf(pairs, "MATERIALY_ID")));
                for (const std::string& layer : layers) {
                    bool first = true;
                    for (const std::string& materialItem : materials) {
                        if (budget <= 0)
                            break;
                        if (--budget == 0)
                            tessavo::platform::Trace("elements", "element " + std::to_string(intOf(ds, "ELEMENT_ID")) +
                                                                     ": too many colour-scheme entries; the rest are left out");
                        const int32_t materialId = el::ReadIntOr(materialItem, -1);
                        const bool isDefault = first;
                        first = false;
                        TTeksturaElementu* texture = MaterialMap[materialId];  // a new id gets an empty entry
                        if (texture && element)
                            element->GetObjectTextures()->Add(texture, isDefault ? 1 : 0, layer);
                        if (typeId == el::kLayerLinkTypeId) {
                            auto link = std::make_unique<TLayersLink>();
                            link->ObjectId = 0;
                            link->TextureId = materialId;
                            link->LayerName = layer;
                            link->Default = isDefault;
                            LayerLinks.push_back(std::move(link));
                        }
                        if (isDefault)
                            scheme.Pairs.Add({schemeId, materialId, layer});
                    }
                }
            }
            if (element) {
                element->GetColourSchemes()->Add(scheme);
                if (schemeId == -1 || listedSchemes.insert(schemeId).second) {
                    ColourSchemes->Add(scheme);
                    for (const TParaWarstwaMaterial& p : scheme.Pairs.Items)
                        LayerMaterialPairs->Add(p);
                }
            }
        }
    }
}
