#pragma once
// What the document keeps to itself and its tests call directly: the
// steps its operations are made of, where a test checks one step alone.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QString>

#include "document/ObjectsManager.h"

class TObjectsManagerTestAccess {
public:
    // ---- lifetime and the element database ----
    static bool HoldsRendererScene(const TObjectsManager& d) { return d.HoldsRendererScene(); }
    static bool RecreateElementDatabase(TObjectsManager& d, TParametryBaz* catalogue)
    {
        return d.RecreateElementDatabase(catalogue);
    }
    static void SetColorSchemesListener(TObjectsManager& d, std::function<void()> listener)
    {
        d.SetColorSchemesListener(std::move(listener));
    }

    // ---- the project ----
    // The model itself, to change as the document's own files do (a
    // fixture's room, a state a test starts from); nothing is told.
    static TDocumentModel& Project(TObjectsManager& d) { return d.project; }
    // The room's walls to change (a fixture builds its room on them), made
    // when there are none yet.
    static TWalls* Walls(TObjectsManager& d) { return d.EnsureWalls(); }
    // The project marked as a change of it marks it (an edit of a setting,
    // told as one): "the room has changes" without making one.
    static void MarkModified(TObjectsManager& d)
    {
        d.project.Edit(TModelChange::Settings, TSceneFollow::Nothing).Changed();
    }

    // ---- elements and walls ----
    // The second half of StepElementHeight alone: what follows from an
    // elevation that is no longer `before`.
    static void ElementHeightChanged(TObjectsManager& d, TElementEx* element, float before)
    {
        d.ElementHeightChanged(element, before);
    }
    static void SyncElementOpening(TElementEx* element) { TObjectsManager::SyncElementOpening(element); }
    static TElementEx* FindElementOfOpening(TObjectsManager& d, const TWallOpening* opening)
    {
        return d.FindElementOfOpening(opening);
    }
    static TWallSegment* FindWallHoldingElement(TObjectsManager& d, TElementEx* element)
    {
        return d.FindWallHoldingElement(element);
    }
    static void ApplyElementMaterials(TObjectsManager& d, TElementEx* element) { d.ApplyElementMaterials(element); }
    static void ApplyColorSchemeToWall(TObjectsManager& d, TWallSegment* wall) { d.ApplyColorSchemeToWall(wall); }

    // ---- the scene ----
    static int FirstPickingBase(const TObjectsManager& d) { return d.FirstPickingBase(); }
    static bool InSceneList(const TObjectsManager& d, const TObject3D* mesh) { return d.InSceneList(mesh); }
    static TObject3D* RebuildWallObject3D(TObjectsManager& d, TWallSegment* wall) { return d.RebuildWallObject3D(wall); }
    static double FloorArea(TObjectsManager& d) { return d.FloorArea(); }
    static const std::vector<std::string>& TextureFailures(const TObjectsManager& d) { return d.TextureFailures(); }
    static float GetWallsScale(TObjectsManager& d) { return d.GetWallsScale(); }

    // ---- tiles ----
    static bool RemoveTileInserts(TObjectsManager& d, TObject3D* object, TObject3DLayer* layer,
                                  const std::string& zoneName)
    {
        return d.RemoveTileInserts(object, layer, zoneName);
    }
    static bool RelayInsertedWallTiles(TObjectsManager& d, bool relay, TWallSegment* wall)
    {
        return d.RelayInsertedWallTiles(relay, wall);
    }
    static void ReinsertZoneTiles(TObjectsManager& d, TWallSegment* wall, TVirtualGridCreator* grid,
                                  const std::string& zoneKey, TObject3D* mesh)
    {
        d.ReinsertZoneTiles(wall, grid, zoneKey, mesh);
    }
    static void BuildWallTilesList(TObjectsManager& d, int leaveOut, bool keep3DObjects)
    {
        d.BuildWallTilesList(leaveOut, keep3DObjects);
    }
    static TDaneTeksturyObiektu* ApplyListedTile(TObjectsManager& d, int kind, int wallIndex,
                                                 const std::string& layerName, const void* owner, TTile** tile,
                                                 int groutWidth, int groutColour)
    {
        return d.ApplyListedTile(kind, wallIndex, layerName, owner, tile, groutWidth, groutColour);
    }

    // ---- the project file and the report ----
    static bool SaveInsertedWallTiles(TObjectsManager& d, TStream* stream) { return d.SaveInsertedWallTiles(stream); }
    static std::string GetSurfaceTextureName(TObjectsManager& d, const std::string& objectName,
                                             const std::string& textureFileName, int textureId)
    {
        return d.GetSurfaceTextureName(objectName, textureFileName, textureId);
    }
    static TDaneTeksturyObiektu* FindSurfaceTextureByFileName(TObjectsManager& d, const std::string& objectName,
                                                              const std::string& textureFileName)
    {
        return d.FindSurfaceTextureByFileName(objectName, textureFileName);
    }

    // ---- the document's pseudo-random generator ----
    static std::mt19937& Random(TObjectsManager& d) { return d.Random(); }
    static void SeedRandom(TObjectsManager& d, std::uint32_t seed) { d.SeedRandom(seed); }
};
