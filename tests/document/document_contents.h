#pragma once
// Everything a project file carries, read from a document as named fields
// ("wall 3 band lower" = "1200"), so that a document saved and opened again
// can be compared with the one saved, and a difference names its field:
// every wall's line, bands, band tile angles, zone textures and paints, zone
// tiles with their rotation and grout; the floor layers' textures, sizes,
// angles and tiles; the inserted tiles; the elements with position, turn,
// size, colour variant, cupboard type and the texture, tile or colour of
// every layer; the reflection factor. Names are written as UTF-8.
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/LayerTileBindings.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "document/ProjectFile.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/codepage/CodePage.h"
#include "walls/WallSegment.h"
#include "walls/Walls.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace contents {

using Fields = std::map<std::string, std::string>;

inline std::string Text(const std::string& cp1250) { return tessavo::Cp1250ToUtf8(cp1250); }

// Numbers to a hundredth, so that a float kept as a float compares equal.
inline std::string Number(double v) {
    std::ostringstream s;
    s << std::round(v * 100.0) / 100.0;
    return s.str();
}

// A layer's look: its texture's file name and mapping size, the mapping size
// of the tile laid on it (written with the tile), or its colour.
inline std::string LayerLook(const TObject3DLayer& layer, bool tiled = false) {
    if (tiled) return "tiled " + std::to_string(layer.TextureWidth) + "x" + std::to_string(layer.TextureHeight);
    const std::string file = layer.GetTextureFileName();
    if (!file.empty())
        return std::filesystem::path(file).filename().string() + " " + std::to_string(layer.TextureWidth) + "x" +
               std::to_string(layer.TextureHeight);
    const TLayerParameters p = layer.GetParameters();
    return "colour " + Number(p.Color[0]) + "," + Number(p.Color[1]) + "," + Number(p.Color[2]) + " transparency " +
           std::to_string(p.Transparency);
}

// A tile laid on a layer, with the key of its texture.
inline std::string Laid(const TTileAndTextureParameters* bound) {
    if (!bound || !bound->Tile) return "none";
    std::string out = Text(bound->Tile->name);
    if (const TTileTextureParameters* p = bound->TextureParameters)
        out += " rotation " + std::to_string(p->Angle) + " grout " + std::to_string(p->GroutWidth) + " colour " +
               std::to_string(p->GroutColour);
    return out;
}

inline Fields Of(TObjectsManager& doc) {
    Fields f;
    const TTileObject3DLayerManager* bindings = doc.Edits().Model().LayerTiles();
    const TWalls* walls = doc.Edits().Model().Walls();
    const int wallCount = walls ? walls->SegmentCount() : 0;
    f["walls"] = std::to_string(wallCount);
    for (int i = 0; i < wallCount; ++i) {
        const TWallSegment* s = walls->Segments[static_cast<std::size_t>(i)];
        const std::string w = "wall " + std::to_string(i) + " ";
        f[w + "line"] = Number(s->StartPoint.x) + "," + Number(s->StartPoint.y) + " - " + Number(s->EndPoint.x) +
                        "," + Number(s->EndPoint.y);
        f[w + "thickness"] = Number(s->Thickness);
        f[w + "height"] = Number(s->Height);
        f[w + "group"] = std::to_string(s->GroupId);
        f[w + "band lower"] = Number(s->LowerBandHeight);
        f[w + "band decor"] = Number(s->DecorBandHeight);
        f[w + "band tile angles"] =
            Number(s->BandTileAngles[0]) + "," + Number(s->BandTileAngles[1]) + "," + Number(s->BandTileAngles[2]);
        for (std::size_t k = 0; k < s->TextureSlots.size(); ++k) {
            const TDaneTeksturyObiektu* r = s->TextureSlots[k];
            if (r && r->Texture)
                f[w + "slot " + std::to_string(k)] = Text(r->Name) + " " + std::to_string(r->Texture->Id);
        }
        if (const TObject3D* mesh = s->Object3D)
            for (const TObject3DLayer* layer : mesh->Layers)
                // Inserted tiles have layers of their own, numbered anew by
                // each build; they are compared below by their cells.
                if (!layer->GetName().starts_with("TILE_INSERT"))
                    f[w + "zone " + layer->GetName() + " look"] = LayerLook(*layer);
        for (const std::string& zone : static_cast<TWallsBlockHost&>(doc).WallZoneKeys())
            if (const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(s, zone))
                f[w + "zone " + zone + " tile"] = Laid(bound);
    }

    if (TObject3D* floor = doc.SceneFollower().Scene().Floor()) {
        f["floor layers"] = std::to_string(floor->LayerCount());
        for (int k = 0; k < floor->LayerCount(); ++k) {
            const TObject3DLayer* layer = floor->Layer(k);
            const std::string l = "floor " + Text(layer->GetName()) + " ";
            const TTileAndTextureParameters* laid = doc.Services().GetFloorLayerTile(k);
            f[l + "look"] = LayerLook(*layer, laid && laid->Tile);
            f[l + "angle"] = Number(walls ? walls->GetFloorTileAngle(k) : 0.0f);
            f[l + "tile"] = Laid(laid);
        }
    }

    const TTileLayer3DList* inserts = doc.Edits().Model().TileInserts();
    for (int i = 0; i < inserts->Count(); ++i) {
        const TTileLayer3DListIdData* d = inserts->IdData(i);
        if (!d) continue;
        int wall = -1;
        for (int w = 0; w < wallCount; ++w)
            if (walls->Segments[static_cast<std::size_t>(w)]->GetTileGridCreator(d->ZoneName) == d->GridCreator)
                wall = w;
        const TTileObject3DLayer* layer = d->Layer;
        f["insert on wall " + std::to_string(wall) + " " + d->ZoneName + " row " + std::to_string(d->Row) +
          " column " + std::to_string(d->Column)] = layer && layer->Tile ? Text(layer->Tile->name) : "none";
    }

    f["elements"] = std::to_string(doc.Edits().Model().Elements()->Count());
    for (int i = 0; i < doc.Edits().Model().Elements()->Count(); ++i) {
        auto* e = dynamic_cast<TElementEx*>(doc.Edits().Model().Elements()->GetAt(static_cast<unsigned>(i)));
        if (!e) continue;
        const std::string n = "element " + std::to_string(i) + " ";
        const TElementDaneBazowe* base = e->GetBaseData();
        f[n + "name"] = Text(base->Name);
        f[n + "position"] = Number(e->X) + "," + Number(e->Y) + " elevation " + Number(e->Elevation);
        f[n + "turn"] = Number(e->Angle);
        f[n + "size"] = Number(e->SizeX) + "x" + Number(e->SizeY) + "x" + Number(e->SizeZ);
        f[n + "colour variant"] = std::to_string(e->ColourSchemeId);
        f[n + "cupboard type"] = std::to_string(base->CupboardType);
        if (const TObject3D* mesh = e->Object3D)
            for (const TObject3DLayer* layer : mesh->Layers) {
                // A tile the element's looks name for the layer, as the report counts it.
                const TTileAndTextureParameters* laid = bindings->GetLayerTileAndTexture(e, layer->GetName());
                bool tiled = false;
                if (laid && laid->Tile && e->Looks)
                    for (const TElementLayerLook& look : *e->Looks)
                        tiled = tiled || (look.Layer == layer->GetName() && look.Texture == laid->Tile->name);
                const std::string l = n + "layer " + Text(layer->GetName());
                f[l] = LayerLook(*layer, tiled);
                if (tiled) f[l + " tile"] = Laid(laid);
            }
    }
    f["reflection factor"] = Number(doc.Edits().Model().ReflectionFactor());
    return f;
}

// One line per field that differs: its name, the value saved and the value
// opened ("(none)" for a field one side lacks).
inline std::vector<std::string> Differences(const Fields& saved, const Fields& opened) {
    std::vector<std::string> out;
    auto value = [](const Fields& f, const std::string& key) {
        const auto it = f.find(key);
        return it == f.end() ? std::string("(none)") : it->second;
    };
    Fields keys = saved;
    keys.insert(opened.begin(), opened.end());
    for (const auto& [key, unused] : keys) {
        const std::string a = value(saved, key), b = value(opened, key);
        if (a != b) out.push_back(key + ": saved \"" + a + "\", opened \"" + b + "\"");
    }
    return out;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace contents
