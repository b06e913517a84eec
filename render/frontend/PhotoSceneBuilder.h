#pragma once
// How the front end turns the meshes and light points of the 3D view into the
// photo's scene objects, lights and settings. Plain functions without GL, so
// that their rules can be checked on their own; TTessavo2Render gathers what
// they need from the document and the view.

#include "geometry/Punkt.h"
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"

class TObject3D;
class TObject3DLayer;

// The scene object of one layer of a mesh placed by world (column-major,
// metres): corners in world metres, normals turned with the mesh, the layer's
// texture, opacity and colour (white for a textured layer without a colour
// of its own), and the mirror rules (a layer whose name holds
// "LUST" is a full mirror; other floor layers reflect 50, or 1 on a floor of
// tile kind 0; walls, floor and ceiling have no highlights).
ObiektSceny MakeSceneObject(const TObject3D& object, const TObject3DLayer& layer, const double world[16],
                            int floorTileKind);

// A light from a light point (position and direction, metres): a 90-degree
// spot with a shadow map of the settings' default size; lamps above 2.35 m
// reach further and shine a little brighter. Fields the rule does not name
// keep their values.
void SetLightFromPoint(swiatlo& light, const Punkt& position, const Punkt& direction);

// The values every photo shares: shadow maps of 1024, reflections and the
// engine on, quality 4, ambient 0.3 grey, a white background.
void SetPhotoSceneDefaults(FotoRender& settings);
