// Materials of placed elements: textures, plain colours and glass on the
// layers of a catalogue model (shared by every placed copy), a user's own
// model, a texture dropped on an element, and the mesh of a new element.
#include "document/ObjectsManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ElementRecord.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Object3D.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"

namespace {

bool TileGridFor(const TObject3D* model)
{
    return !(tessavo::platform::EqualsAsciiNoCase(model->Name, view3d::kWallName) ||
             tessavo::platform::EqualsAsciiNoCase(model->Name, view3d::kFloorName));
}

bool HasFileName(const TTeksturaElementu* t)
{
    return t && !std::filesystem::path(t->TextureFilePath).filename().empty();
}

std::string FileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Red, green and blue from 0 to 1, each times 255 and truncated, as 0x00BBGGRR.
std::int32_t PackColour(const sColor& c)
{
    auto channel = [](float v) {
        const double scaled = static_cast<double>(v) * 255.0;
        if (!(scaled > 0.0))
            return 0;
        return scaled >= 255.0 ? 255 : static_cast<int>(scaled);
    };
    return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16;
}

// A transparency as SetLayerMaterial keeps it: up to 1 a fraction, else percent, truncated.
float PercentOf(float transparency)
{
    const float scaled = transparency <= 1.0f ? transparency * 100.0f : transparency;
    return std::isfinite(scaled) ? std::trunc(scaled) : 100.0f;
}

// What a texture or material record puts on a layer, as the element's look.
TElementLayerLook LookOfTexture(const std::string& layerName, const TTeksturaElementu& t)
{
    TElementLayerLook look;
    look.Layer = layerName;
    look.Transparency = PercentOf(t.Transparency);
    if (HasFileName(&t)) {
        look.Texture = tessavo::AnsiFromPath(FileStem(t.TextureFilePath));
        look.Width = TruncToInt32(t.Width);
        look.Height = TruncToInt32(t.Height);
    } else {
        const auto c = static_cast<std::uint32_t>(t.Colour);
        look.Red = static_cast<float>(c & 0xFF) / 255.0f;
        look.Green = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        look.Blue = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    }
    return look;
}

// What a tile laid on a layer puts in the element's look: the tile's name
// and the size of the variant shown. Before the tile's picture has come the
// texture has no size yet: the tile's record gives it, across for a variant
// turned by a quarter, as the picture's variant will have it.
TElementLayerLook LookOfTile(const std::string& layerName, const TTileTexture& texture)
{
    TElementLayerLook look;
    look.Layer = layerName;
    const TTile* tile = texture.GetTile();
    look.Texture = tile ? tile->name : std::string();
    look.Width = TruncToInt32(texture.Width);
    look.Height = TruncToInt32(texture.Height);
    if (tile && (look.Width < 1 || look.Height < 1)) {
        const TTileTextureParameters* asked = texture.GetCurrentParameters();
        const bool across = asked && (asked->Angle == 90 || asked->Angle == 270);
        look.Width = across ? tile->height : tile->width;
        look.Height = across ? tile->width : tile->height;
    }
    return look;
}

}  // namespace

bool IsGlassLayerName(const std::string& name)
{
    if (name.size() >= 2 && name.find("-S") == name.size() - 2)
        return true;
    for (const char* word : {"SZYB", "SZKL", "SZK3", "PUSTAK"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

namespace {

// The transparency (percent) a layer of an element shows in a plain colour
// as ApplyLayerMaterials gives it the colour of the element's record, which
// keeps no transparency: a glass cupboard's layers are see-through, and so
// is an opaque layer named as glass.
int PlainColourTransparency(const std::string& layerName, std::int32_t cupboardType)
{
    const int transparency = cupboardType == 11 ? 40 : 100;
    return transparency == 100 && IsGlassLayerName(layerName) ? 50 : transparency;
}

}  // namespace

void TObjectsManager::ApplyLayerMaterials(TObject3D* model, TTeksturyObiektu* records,
                                          const TSavedLayerTextures* savedTextures,
                                          const std::map<std::string, sColor>* colours,
                                          std::int32_t cupboardType)
{
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    const bool grid = TileGridFor(model);
    for (int i = 0; i < model->LayerCount(); ++i) {
        TObject3DLayer* layer = model->Layer(i);
        const std::string name = layer->GetName();

        TDaneTeksturyObiektu* record = nullptr;
        if (savedTextures && records) {
            const TSavedLayerTextures& lines = *savedTextures;
            for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
                if (!tessavo::platform::EqualsAsciiNoCase(lines[k].Text, name))
                    continue;
                // The record holds the name as text (Windows-1250); the
                // catalogue's file names are paths (UTF-8).
                const std::string material = tessavo::PathFromAnsi(lines[k + 1].Text).string();
                const int w = lines[k].Number, h = lines[k + 1].Number;
                record = w < 1 || h < 1 ? records->FindByFileName(FileStem(material))
                                        : records->FindByFileNameAndSize(FileStem(material), w, h);
                break;
            }
        }
        if (!record && records)
            record = records->FindByLayerName(name);

        if (record && record->Texture) {
            const TTeksturaElementu* t = record->Texture;
            const int w = TruncToInt32(t->Width), h = TruncToInt32(t->Height);
            layer->Params.Transparency = static_cast<int>(std::floor(t->Transparency + 0.5f));
            if (record->TileTexture) {
                model->SetLayerTexture(textures, i, t->GLTextureId, w, h, grid, 0.0f);
            } else if (HasFileName(t)) {
                if (GetTextureByName(textures, t->RemoteAddress, t->TextureFilePath, false) != 0)
                    model->SetLayerMaterial(textures, i, t->RemoteAddress, t->TextureFilePath, w, h, grid, 0.0f,
                                        t->Colour, t->Transparency, false);
            } else {
                if (textures)
                    textures->GetTexture(std::string(), std::string(), t->Colour, false);
                model->SetLayerMaterial(textures, i, std::string(), std::string(), w, h, grid, 0.0f, t->Colour,
                                        t->Transparency, false);
            }
        }

        if (colours) {
            const auto it = colours->find(name);
            if (it != colours->end())
                model->SetLayerMaterial(textures, i, std::string(), std::string(), 100, 100, grid, 0.0f,
                                        PackColour(it->second), cupboardType == 11 ? 0.4f : 100.0f, false);
        }

        if (layer->Params.Transparency == 100 && IsGlassLayerName(name)) {
            layer->Params.Transparency = 50;
            layer->Params.Color[0] = 178.5f / 255.0f;
            layer->Params.Color[1] = 178.5f / 255.0f;
            layer->Params.Color[2] = 204.0f / 255.0f;
            layer->Params.Color[3] = 0.0f;
        }
    }
}

void TObjectsManager::ApplyElementMaterials(TElementEx* element)
{
    if (!element || element->MaterialsApplied)
        return;
    TObject3D* model = element->GetModel();
    if (!model)
        return;
    const TElementDaneBazowe* base = element->GetBaseData();
    ApplyLayerMaterials(model, element->GetObjectTextures(), element->SavedLayerTextures.get(),
                        &element->LayerColours, base ? base->CupboardType : kNoCupboardType);
    element->MaterialsApplied = 1;
    element->SavedLayerTextures.reset();
    element->LayerColours.clear();
}

void TObjectsManager::PrepareUserObjectModel(TElement* catalogueElement, const std::string& modelFile)
{
    std::error_code ec;
    if (!catalogueElement || !std::filesystem::is_regular_file(std::filesystem::path(modelFile), ec))
        return;
    catalogueElement->LoadModelFromFile(std::filesystem::path(modelFile));
    if (!catalogueElement->HasModel())
        return;
    ApplyLayerMaterials(catalogueElement->GetModel(), catalogueElement->GetObjectTextures(), nullptr, nullptr,
                        kNoCupboardType);
}

void TObjectsManager::SetElementLayerTexture(TElementEx* element, const std::string& layerName,
                                             TDaneTeksturyObiektu* record)
{
    // The elements it marked get their meshes with the follow-up's rebuild.
    auto edit = project.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild);
    if (PutElementLayerTexture(element, layerName, record))
        edit.Changed();
}

bool TObjectsManager::PutElementLayerTexture(TElementEx* element, const std::string& layerName,
                                             TDaneTeksturyObiektu* record)
{
    TElementLista* list = GetCurrentElementList();
    if (!list)
        return false;
    // Part of a larger edit, which makes the marked elements again.
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    bool found = false;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    const std::vector<TElement*> items = list->Items();
    for (TElement* item : items) {
        auto* q = dynamic_cast<TElementEx*>(item);
        if (!q || (element && q != element))
            continue;
        TObject3D* model = q->GetModel();
        q->RebuildNeeded = 1;
        found = true;
        edit.Changed();
        std::vector<std::string> taken;
        if (!model) {
            // Its model has not come: the looks name every layer the element
            // has, and the finish goes into them all the same, so that its
            // record and, once the model is here, its mesh show it.
            if (q->Looks && record && record->Texture)
                for (const TElementLayerLook& look : *q->Looks)
                    if (tessavo::platform::EqualsAsciiNoCase(look.Layer, layerName) &&
                        std::find(taken.begin(), taken.end(), look.Layer) == taken.end())
                        taken.push_back(look.Layer);
        } else {
            // What the element showed before: the looks of its other layers.
            LooksOf(q);
            const bool grid = TileGridFor(model);
            for (int i = 0; i < model->LayerCount(); ++i) {
                if (!tessavo::platform::EqualsAsciiNoCase(model->Layer(i)->GetName(), layerName) || !record || !record->Texture)
                    continue;
                const TTeksturaElementu* t = record->Texture;
                const int w = TruncToInt32(t->Width), h = TruncToInt32(t->Height);
                if (!t->TextureFilePath.empty())
                    model->SetLayerMaterial(textures, i, t->RemoteAddress, t->TextureFilePath, w, h, grid, 0.0f,
                                            t->Colour, t->Transparency, false);
                else
                    model->SetLayerTexture(textures, i, t->GLTextureId, w, h, grid, 0.0f);
                if (std::find(taken.begin(), taken.end(), model->Layer(i)->GetName()) == taken.end())
                    taken.push_back(model->Layer(i)->GetName());
            }
        }
        // The element's own looks are what its meshes and its record show:
        // the tile with its texture's key, or the finish that replaced it.
        auto* tile = dynamic_cast<TTileTexture*>(record ? record->Texture : nullptr);
        for (const std::string& name : taken) {
            if (tile) {
                bindings->SetLayerTileAndTexture(q, tile->GetTile(), tile->GetCurrentParameters(), name);
                SetElementLayerLook(q, LookOfTile(name, *tile));
            } else {
                bindings->SetLayerTileAndTexture(q, nullptr, nullptr, name);
                SetElementLayerLook(q, LookOfTexture(name, *record->Texture));
            }
        }
        if (element)
            break;
    }
    return found;
}

void TObjectsManager::CreateElementObject3D(TElementEx* element, TElementEx* source)
{
    if (!element)
        return;
    std::vector<std::pair<std::string, std::string>> saved;
    if (source && source->Object3D)
        for (TObject3DLayer* layer : source->Object3D->Layers)
            saved.emplace_back(layer->GetName(), layer->GetTextureFileName());
    if (element->Object3D)
        return;
    TObject3D* model = element->GetModel();
    if (!model)
        return;

    // The source's textures go onto the shared model before this element's
    // copy is taken, so that the new element shows them as later copies do.
    if (element->ColourSchemeId == -1) {
        TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
        TTeksturyObiektu* records = element->GetObjectTextures();
        const bool grid = TileGridFor(model);
        for (const auto& [layerName, file] : saved) {
            TDaneTeksturyObiektu* record = records ? records->FindByFileName(FileStem(file)) : nullptr;
            if (!record || !record->Texture)
                continue;
            const TTeksturaElementu* t = record->Texture;
            const int w = TruncToInt32(t->Width), h = TruncToInt32(t->Height);
            for (int j = 0; j < model->LayerCount(); ++j) {
                if (model->Layer(j)->GetName() != layerName)
                    continue;
                if (HasFileName(t)) {
                    if (GetTextureByName(textures, t->RemoteAddress, t->TextureFilePath, false) == 0)
                        continue;
                    model->SetLayerMaterial(textures, j, t->RemoteAddress, t->TextureFilePath, w, h, grid, 0.0f,
                                            t->Colour, t->Transparency, false);
                } else {
                    if (textures)
                        textures->GetTexture(std::string(), std::string(), t->Colour, false);
                    model->SetLayerMaterial(textures, j, std::string(), std::string(), w, h, grid, 0.0f,
                                            t->Colour, t->Transparency, false);
                }
            }
        }
    }
    auto* mesh = new TObject3D();
    mesh->Assign(model);
    element->Object3D = mesh;  // reaches the scene with the next rebuild
    // A new element shows what its model shows now.
    LooksOf(element);
}

void TObjectsManager::SetElementLayerColour(const TSurfaceRef& surface, int red, int green, int blue)
{
    TMyOpenGL* view = scene.Renderer();
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    TObject3DLayer* layer = object && face >= 0 ? object->Layer(face) : nullptr;
    if (!view || !layer)
        return;
    auto edit = project.Edit(TModelChange::SurfaceFinish, TSceneFollow::Rebuild);
    const std::int32_t packed = blue * 65536 + green * 256 + red;
    // The colour shows as the project opened again shows it: its record
    // keeps the colour, and glass stays see-through.
    TElementEx* coloured = surface.IsElement() ? ElementOfSurface(surface) : nullptr;
    const TElementDaneBazowe* base = coloured ? coloured->GetBaseData() : nullptr;
    const int transparency = surface.IsElement()
                                 ? PlainColourTransparency(layer->GetName(), base ? base->CupboardType : kNoCupboardType)
                                 : 100;
    object->SetLayerMaterial(view->GetTextureManager(), face, std::string(), std::string(), 100, 100, true, 0.0f,
                             packed, static_cast<float>(transparency), false);
    layer->Params.Color[0] = static_cast<float>(red) / 255.0f;
    layer->Params.Color[1] = static_cast<float>(green) / 255.0f;
    layer->Params.Color[2] = static_cast<float>(blue) / 255.0f;
    layer->Params.Color[3] = 0.0f;
    if (surface.IsElement()) {
        TElementLayerLook look;
        look.Layer = layer->GetName();
        look.Red = layer->Params.Color[0];
        look.Green = layer->Params.Color[1];
        look.Blue = layer->Params.Color[2];
        look.Transparency = static_cast<float>(layer->Params.Transparency);
        TElementEx* element = ElementOfSurface(surface);
        SetElementLayerLook(element, look);
        // The colour replaces a tile laid there.
        project.LayerTiles()->SetLayerTileAndTexture(element, nullptr, nullptr, look.Layer);
    }
    edit.Changed();
    // The coloured layer is the one selected. Selected before the rebuild,
    // which may make the element's mesh anew: the rebuild carries the
    // selection by what it is (the element, the layer's name) to the mesh
    // that stands for it then.
    scene.State().Select(object, face);
}

void TObjectsManager::SetLayerMaterialOf(TObject3D* object, int face, const TTeksturaElementu& record, bool grid)
{
    TMyOpenGL* view = scene.Renderer();
    object->SetLayerMaterial(view ? view->GetTextureManager() : nullptr, face, record.RemoteAddress,
                             record.TextureFilePath, TruncToInt32(record.Width), TruncToInt32(record.Height), grid,
                             0.0f, record.Colour, record.Transparency, false);
}

bool TObjectsManager::ApplyColourVariant(const TSurfaceRef& surface, TDaneTeksturyObiektu* entry, bool everyElement)
{
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    if (!object || face < 0 || !entry || !entry->Texture)
        return object && surface.IsElement();
    // The layer's own name: a variant for every layer has none.
    const std::string name = object->Layer(face)->GetName();
    const TTeksturaElementu& variant = *entry->Texture;
    // What the variant can change: the looks of the elements (one, or every
    // one with the layer) and what the layer itself shows. The variant
    // already on tells no one.
    const auto shown = [&] {
        std::vector<std::optional<TElementLayerLooks>> looks;
        if (TElementLista* list = GetCurrentElementList())
            for (TElement* item : list->Items())
                if (const auto* placed = dynamic_cast<const TElementEx*>(item))
                    looks.push_back(placed->Looks);
        const TObject3DLayer& layer = *object->Layer(face);
        const TLayerParameters& p = layer.Params;
        return std::make_tuple(std::move(looks), layer.GetTextureFileName(), p.TextureId, p.Color[0], p.Color[1],
                               p.Color[2], p.Transparency);
    };
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    const auto before = shown();
    SetLayerMaterialOf(object, face, variant, true);
    if (surface.IsElement()) {
        // The element keeps the variant in its looks; it replaces a tile laid there.
        TElementEx* element = ElementOfSurface(surface);
        SetElementLayerLook(element, LookOfTexture(name, variant));
        project.LayerTiles()->SetLayerTileAndTexture(element, nullptr, nullptr, name);
    }
    // Every element's layer of that name takes it into its looks too.
    if (everyElement)
        PutElementLayerTexture(nullptr, name, entry);
    // The variant already on is no change.
    if (shown() == before)
        edit.Forget();
    else
        edit.Changed();
    // The rebuild makes the elements' meshes anew; the surface names the
    // element's layer on whichever mesh it has then.
    RebuildScene();
    return surface.IsElement();
}

bool TObjectsManager::PaintLayer(const TSurfaceRef& surface, const TTeksturaElementu& paint)
{
    int face = -1;
    TObject3D* object = MeshOfSurface(surface, &face);
    if (!object || face < 0)
        return false;
    const std::string& name = surface.layer;
    TDaneTeksturyObiektu* found = nullptr;
    if (const TTeksturyObiektu* materials = project.ObjectTextures()) {
        for (const auto& e : materials->Entries()) {
            if (e->Texture && tessavo::platform::CompareCp1250NoCase(e->Texture->Name, paint.Name) == 0) {
                found = e.get();
                break;
            }
        }
    }
    if (!found)
        return false;
    auto edit = project.Edit(TModelChange::SurfaceFinish);
    SetLayerMaterialOf(object, face, paint, false);
    TElementEx* element = ElementOfSurface(surface);
    TObject3DLayer* layer = object->Layer(face);
    project.LayerTiles()->SetLayerTileAndTexture(
        element ? static_cast<const void*>(element) : layer, nullptr, nullptr, name);
    PutElementLayerTexture(element, name, found);
    edit.Changed();
    // The elements it marked (every element for a floor's layer).
    RebuildMarkedElements();
    return true;
}

// ---- the elements' own looks ----

TElementLayerLooks* TObjectsManager::LooksOf(TElementEx* element)
{
    if (!element)
        return nullptr;
    if (!element->Looks) {
        // Not known yet: what the element's model gives it (the catalogue's
        // materials and whatever was put on the model for every copy).
        TObject3D* model = element->GetModel();
        if (!model)
            return nullptr;
        element->Looks = LooksOfModel(*model);
    }
    return &*element->Looks;
}

void TObjectsManager::GiveZoneFinishToUnnamedLayers(TElementEx* element, const TObject3D& model)
{
    TObject3D* floor = scene.Floor();
    if (!element || !element->Looks || !floor)
        return;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    TElementLayerLooks& looks = *element->Looks;
    auto named = [&](const std::string& layer) {
        return std::any_of(looks.begin(), looks.end(), [&](const TElementLayerLook& l) {
            return tessavo::platform::EqualsAsciiNoCase(l.Layer, layer);
        });
    };
    auto indexInModel = [&](const std::string& layer) {
        for (int j = 0; j < model.LayerCount(); ++j)
            if (tessavo::platform::EqualsAsciiNoCase(model.Layer(j)->GetName(), layer))
                return j;
        return -1;
    };
    for (int i = 0; i < model.LayerCount(); ++i) {
        const std::string name = model.Layer(i)->GetName();
        if (named(name))
            continue;
        TObject3DLayer* zone = nullptr;
        for (TObject3DLayer* layer : floor->Layers)
            if (layer && tessavo::platform::EqualsAsciiNoCase(layer->GetName(), name))
                zone = layer;
        if (!zone)
            continue;
        // The zone's finish, as laying or painting the zone gives it to the
        // elements' layers of its name: its tile with its key, or its paint.
        std::optional<TElementLayerLook> look;
        const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(zone, zone->GetName());
        if (bound && bound->Tile) {
            TTileTextureParameters key = bound->TextureParameters ? *bound->TextureParameters : TTileTextureParameters{};
            if (TTileTexture* texture = bound->Tile->GetTexture(textures, key, key.GroutWidth, key.GroutColour)) {
                texture->PrepareGLTexture(key, &key.GroutWidth, &key.GroutColour);
                bindings->SetLayerTileAndTexture(element, bound->Tile, texture->GetCurrentParameters(), name);
                look = LookOfTile(name, *texture);
            }
        } else if (const std::string file = zone->GetTextureFileName(); !file.empty() && project.ObjectTextures()) {
            const TDaneTeksturyObiektu* record = project.ObjectTextures()->FindByFileName(FileStem(file));
            if (record && record->Texture)
                look = LookOfTexture(name, *record->Texture);
        }
        if (!look)
            continue;
        // In the model's order of layers, as the looks of a model are.
        const auto at = std::find_if(looks.begin(), looks.end(),
                                     [&](const TElementLayerLook& l) { return indexInModel(l.Layer) > i; });
        looks.insert(at, *look);
    }
}

void TObjectsManager::SetElementLayerLook(TElementEx* element, const TElementLayerLook& look)
{
    TElementLayerLooks* looks = LooksOf(element);
    if (!looks)
        return;
    bool found = false;
    for (TElementLayerLook& l : *looks) {
        if (!tessavo::platform::EqualsAsciiNoCase(l.Layer, look.Layer))
            continue;
        const std::string name = l.Layer;  // the entry keeps its layer's own spelling
        l = look;
        l.Layer = name;
        found = true;
    }
    if (!found)
        looks->push_back(look);
}

TTileTexture* TObjectsManager::TileTextureOfLook(TElementEx* element, const TElementLayerLook& look)
{
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    TTileObject3DLayerManager* bindings = project.LayerTiles();
    TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(element, look.Layer);
    if (!bound || bound->Name != look.Layer || !bound->Tile || bound->Tile->name != look.Texture) {
        // From a file, which names the tile only: laid with the key of the
        // floor zone of the layer's name when that zone shows the same tile.
        TTile* tile = TTilesDBLoader::Instance()->FindTile(look.Texture, "", "");
        if (!tile)
            return nullptr;
        const TTileTextureParameters* key = nullptr;
        if (TObject3D* floor = scene.Floor()) {
            const int i = floor->FindLayerByName(look.Layer);
            const TTileAndTextureParameters* zone =
                i >= 0 ? bindings->GetLayerTileAndTexture(floor->Layer(i), look.Layer) : nullptr;
            if (zone && zone->Tile == tile)
                key = zone->TextureParameters;
        }
        // The zone's whole key: its tile's turn as well as its grout.
        TTileTexture* texture = tile->GetTextureAt(textures, key ? static_cast<float>(key->Angle) : 0.0f, key);
        bindings->SetLayerTileAndTexture(element, tile, texture ? texture->GetCurrentParameters() : key, look.Layer);
        bound = bindings->GetLayerTileAndTexture(element, look.Layer);
        if (!bound || !bound->Tile)
            return nullptr;
    }
    if (!bound->TextureParameters)
        return bound->Tile->GetTextureAt(textures, 0.0f, nullptr);
    TTileTextureParameters key = *bound->TextureParameters;
    TTileTexture* texture = bound->Tile->GetTexture(textures, key, key.GroutWidth, key.GroutColour);
    if (texture)
        texture->PrepareGLTexture(key, &key.GroutWidth, &key.GroutColour);
    return texture;
}

void TObjectsManager::ApplyElementLooks(TElementEx* element, TObject3D* mesh)
{
    if (!element || !mesh || !element->Looks)
        return;
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    TTeksturyObiektu* records = element->GetObjectTextures();
    const bool grid = TileGridFor(mesh);
    for (TElementLayerLook& look : *element->Looks) {
        std::vector<int> layers;
        for (int j = 0; j < mesh->LayerCount(); ++j)
            if (mesh->Layer(j)->GetName() == look.Layer)
                layers.push_back(j);
        if (layers.empty())
            continue;
        // What only the model can say (a look read from a file): what it shows.
        if (look.Transparency < 0.0f)
            look.Transparency = static_cast<float>(mesh->Layer(layers.front())->Params.Transparency);
        if (look.IsColour()) {
            const std::int32_t packed = PackColour(sColor{look.Red, look.Green, look.Blue, 0.0f});
            for (int j : layers)
                mesh->SetLayerMaterial(textures, j, std::string(), std::string(), 100, 100, grid, 0.0f, packed,
                                       look.Transparency, false);
            continue;
        }
        if (look.Texture.empty())
            continue;  // an entry of an older file without its colour: as the model has it
        const std::string stem = tessavo::PathFromAnsi(look.Texture).string();
        TDaneTeksturyObiektu* record = nullptr;
        if (records && look.Width >= 1 && look.Height >= 1)
            record = records->FindByFileNameAndSize(stem, look.Width, look.Height);
        if (!record && records)
            record = records->FindByFileName(stem);
        // A floor's paint passed to a layer named after the floor zone.
        if (!record && project.ObjectTextures())
            record = project.ObjectTextures()->FindByFileName(stem);
        const TTeksturaElementu* t = record ? record->Texture : nullptr;
        if (HasFileName(t)) {
            if (GetTextureByName(textures, t->RemoteAddress, t->TextureFilePath, false) == 0)
                continue;
            for (int j : layers)
                mesh->SetLayerMaterial(textures, j, t->RemoteAddress, t->TextureFilePath, TruncToInt32(t->Width),
                                       TruncToInt32(t->Height), grid, 0.0f, t->Colour, look.Transparency, false);
        } else if (TTileTexture* tile = TileTextureOfLook(element, look)) {
            // Without its picture yet the layer waits for it (TakeArrivedFiles).
            for (int j : layers)
                mesh->SetLayerTexture(textures, j, tile->GLTextureId, TruncToInt32(tile->Width),
                                      TruncToInt32(tile->Height), grid, 0.0f);
        }
    }
}
