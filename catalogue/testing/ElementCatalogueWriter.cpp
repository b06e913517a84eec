#include "catalogue/testing/ElementCatalogueWriter.h"

#include "catalogue/CatalogueDatasets.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "catalogue/testing/ZipArchiveWriter.h"

#include <cstdio>
#include <set>

namespace tessavo::testing {

using tessavo::platform::Dataset;
using tessavo::platform::FieldType;

namespace {

std::string number(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

int tagOrder(int kind)
{
    switch (kind) {
    case 1: return 1;
    case 2: return -1;
    case 3: return 2;
    default: return 0;  // kind 4 has no ORDER value
    }
}

int typeId(int kind)
{
    switch (kind) {
    case 1: return 3;
    case 2: return 1;
    case 3: return 4;
    case 4: return 6;
    default: return 2;
    }
}

std::string idList(const std::vector<int>& ids, bool terminated)
{
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0 && !terminated)
            text += ";";
        text += std::to_string(ids[i]);
        if (terminated)
            text += ";";
    }
    return text;
}

// One new record: Rec(ds).Set("A", 1).Set("B", "x").Post().
class Rec {
public:
    explicit Rec(Dataset& ds) : ds_(ds) { ds_.Append(); }
    Rec& Set(const char* name, int v) { ds_.FieldByName(name).SetAsInteger(v); return *this; }
    Rec& Set(const char* name, double v) { ds_.FieldByName(name).SetAsFloat(v); return *this; }
    Rec& Set(const char* name, bool v) { ds_.FieldByName(name).SetAsBoolean(v); return *this; }
    Rec& Set(const char* name, const std::string& v) { ds_.FieldByName(name).SetAsString(v); return *this; }
    Rec& Set(const char* name, const char* v) { ds_.FieldByName(name).SetAsString(v); return *this; }
    void Post() { ds_.Post(); }

private:
    Dataset& ds_;
};

constexpr int kLinkObjectBase = 100000;

}  // namespace

std::string ElementCatalogue::TagFormatText() const
{
    FlatTextWriter w;
    w.SetDate("2026-01-01");
    w.AddTable("GRUPY", {"ID", "PARENTID", "NAME"});
    for (const CatalogueGroup& g : Groups)
        w.AddRow({std::to_string(g.Id), std::to_string(g.ParentId), g.Name});

    bool cupboards = false;
    for (const CatalogueElement& e : Elements)
        cupboards = cupboards || e.CupboardType >= 0;
    std::vector<std::string> columns = {"active", "ID", "PARENTID", "NAME", "PRODUCENT", "S", "G", "W",
                                        "WWSTAW", "KOD_SYNCHRONIZACJI", "ORDER", "PATH", "WYMIARY", "OPIS",
                                        "CENA"};
    if (cupboards)
        columns.push_back("CupboardType");
    w.AddTable("ELEMENTY", columns);
    for (const CatalogueElement& e : Elements) {
        std::vector<std::string> row = {e.Active ? "TRUE" : "FALSE", std::to_string(e.Id),
                                        std::to_string(e.GroupId), e.Name, e.Producer, number(e.SizeX),
                                        number(e.SizeY), number(e.SizeZ), number(e.InsertionHeight),
                                        std::to_string(e.SyncCode), std::to_string(tagOrder(e.OrderKind)),
                                        e.Model + ".jpg", e.SizeText, e.Description, number(e.Price)};
        if (cupboards)
            row.push_back(e.CupboardType >= 0 ? std::to_string(e.CupboardType) : std::string());
        w.AddRow(row);
    }

    w.AddTable("TEKSTURY", {"ID", "NAME", "PATH", "W", "H", "GROUPT"});
    for (const CatalogueTexture& t : Textures)
        w.AddRow({std::to_string(t.Id), t.Name, t.File, std::to_string(t.Width), std::to_string(t.Height),
                  t.Category});

    w.AddTable("WARSTWY_N", {"LayerName", "ObjectID", "TextureID"});
    for (const CatalogueElement& e : Elements)
        for (const auto& [layer, ids] : e.LayerTextures)
            w.AddRow({layer, std::to_string(e.Id), idList(ids, true)});
    for (std::size_t i = 0; i < LayerLinks.size(); ++i)
        w.AddRow({LayerLinks[i].Layer, std::to_string(kLinkObjectBase + static_cast<int>(i)),
                  idList(LayerLinks[i].TextureIds, true)});
    return w.Text();
}

std::map<std::string, std::string> ElementCatalogue::DatasetFiles() const
{
    TDataModule3 m;

    for (const CatalogueGroup& g : Groups)
        Rec(m.ClientDataSetGrupyElementow).Set("GRUPA_ID", g.Id).Set("NAZWA", g.Name).Set("RODZIC_ID", g.ParentId).Post();

    std::map<std::string, int> producers;
    for (const CatalogueElement& e : Elements)
        if (!e.Producer.empty() && !producers.count(e.Producer)) {
            const int id = static_cast<int>(producers.size()) + 1;
            producers[e.Producer] = id;
            Rec(m.ClientDataSetProducenci).Set("PRODUCENT_ID", id).Set("NAZWA", e.Producer).Post();
        }

    std::map<std::string, int> categories;
    for (const CatalogueTexture& t : Textures) {
        int group = 0;
        if (!t.Category.empty()) {
            auto it = categories.find(t.Category);
            if (it == categories.end()) {
                group = static_cast<int>(categories.size()) + 1;
                categories[t.Category] = group;
                Rec(m.ClientDataSetGrupyMaterialow)
                    .Set("GRUPA_MATERIALOW_ID", group)
                    .Set("NAZWA", t.Category)
                    .Set("RODZIC_ID", 0)
                    .Post();
            } else {
                group = it->second;
            }
        }
        Rec(m.ClientDataSetMaterialy)
            .Set("MATERIAL_ID", t.Id)
            .Set("NAZWA", t.Name)
            .Set("GRUPA_MATERIALOW_ID", group)
            .Set("PLIK_TEKSTURY", t.File + ".jpg")
            .Set("PLIK_PODGLADU", t.File + ".jpg")
            .Set("ROZMIAR_X", static_cast<double>(t.Width))
            .Set("ROZMIAR_Y", static_cast<double>(t.Height))
            .Post();
    }

    // Elements, with the optional cupboard column when any element has a role.
    bool cupboards = false;
    for (const CatalogueElement& e : Elements)
        cupboards = cupboards || e.CupboardType >= 0;
    Dataset elements("ClientDataSetElementy");
    for (const auto& def : m.ClientDataSetElementy.FieldDefs())
        elements.AddField(def);
    if (cupboards)
        elements.AddField("CupboardType", FieldType::Integer);
    elements.SetKeyIndex("ELEMENT_ID", {"ELEMENT_ID"});
    elements.CreateDataSet();

    int nextPair = 1;
    // One scheme per object, one pair record per layer.
    auto addScheme = [&](int schemeId, const std::string& name,
                         const std::vector<std::pair<std::string, std::vector<int>>>& layers) {
        std::vector<int> pairIds;
        for (const auto& [layer, ids] : layers) {
            const int pairId = nextPair++;
            pairIds.push_back(pairId);
            Rec(m.ClientDataSetParyWarstwIMaterialow)
                .Set("PARY_WARSTW_I_MATERIALOW_ID", pairId)
                .Set("WARSTWY", layer)
                .Set("MATERIALY_ID", idList(ids, false))
                .Post();
        }
        Rec(m.ClientDataSetKolorystyki)
            .Set("KOLORYSTYKA_ID", schemeId)
            .Set("NAZWA", name)
            .Set("PARY_WARSTW_I_MATERIALOW", idList(pairIds, true))
            .Post();
    };

    for (const CatalogueElement& e : Elements) {
        Rec r(elements);
        r.Set("ELEMENT_ID", e.Id)
            .Set("NAZWA", e.Name)
            .Set("AKTYWNY", true)
            .Set("OPIS", e.Description)
            .Set("PRODUCENT_ID", producers.count(e.Producer) ? producers[e.Producer] : 0)
            .Set("GRUPA_ID", e.GroupId)
            .Set("TYP_ID", typeId(e.OrderKind))
            .Set("PLIK_DWX", e.Model + ".dwx")
            .Set("PLIK_PODGLADU", e.Model + ".jpg")
            .Set("WSTAWIALNY", e.Active)
            .Set("WYSOKOSC_WSTAWIANIA", static_cast<double>(e.InsertionHeight))
            .Set("ROZMIAR_X", static_cast<double>(e.SizeX))
            .Set("ROZMIAR_Y", static_cast<double>(e.SizeY))
            .Set("ROZMIAR_Z", static_cast<double>(e.SizeZ))
            .Set("ROZMIAR", e.SizeText)
            .Set("CENA", static_cast<double>(e.Price))
            .Set("KOD_SYNCHRONIZACJI", std::to_string(e.SyncCode));
        if (!e.LayerTextures.empty()) {
            const int schemeId = 1000 + e.Id;
            addScheme(schemeId, e.Name, e.LayerTextures);
            r.Set("KOLORYSTYKI", std::to_string(schemeId) + ";");
        }
        if (cupboards && e.CupboardType >= 0)
            r.Set("CupboardType", e.CupboardType);
        r.Post();
    }
    // The floor's and walls' textures ride on one record of the layer-link type.
    if (!LayerLinks.empty()) {
        std::vector<std::pair<std::string, std::vector<int>>> layers;
        for (const CatalogueLayerLink& l : LayerLinks)
            layers.emplace_back(l.Layer, l.TextureIds);
        const int schemeId = 999999;
        addScheme(schemeId, "room", layers);
        Rec(elements)
            .Set("ELEMENT_ID", kLinkObjectBase)
            .Set("NAZWA", "room")
            .Set("TYP_ID", 5)
            .Set("WSTAWIALNY", false)
            .Set("KOLORYSTYKI", std::to_string(schemeId) + ";")
            .Post();
    }

    std::map<std::string, std::string> files;
    for (const TDataModule3::FileEntry& entry : TDataModule3::kFiles) {
        const Dataset& ds = entry.Dataset == &TDataModule3::ClientDataSetElementy ? elements : m.*entry.Dataset;
        files[entry.FileName] = ds.SaveToXml();
    }
    return files;
}

bool ElementCatalogue::WritePackage(const std::filesystem::path& path) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, xml] : DatasetFiles())
        entries.emplace_back(name, xml);
    return WriteZipArchive(path, entries);
}

}  // namespace tessavo::testing
