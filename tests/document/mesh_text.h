#pragma once
// A mesh as text, for comparing meshes made different ways.
#include <sstream>
#include <string>

#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"

namespace doctest {

// Everything a wall's mesh draws: its place, and each layer's name, looks
// and faces with their texture coordinates, exactly.
inline std::string MeshText(const TObject3D* mesh)
{
    if (!mesh)
        return "none";
    std::ostringstream out;
    out.precision(17);
    out << mesh->Name << " at " << mesh->Position.x << "," << mesh->Position.y << "," << mesh->Position.z
        << " always " << mesh->AlwaysVisible << " draw " << mesh->DrawFlag << "\n";
    for (const TObject3DLayer* l : mesh->Layers) {
        out << l->GetName() << " texture " << l->Params.TextureId << " " << l->GetTextureFileName() << " colour "
            << l->Params.Color[0] << "," << l->Params.Color[1] << "," << l->Params.Color[2] << ","
            << l->Params.Color[3] << " size " << l->TextureWidth << "x" << l->TextureHeight << "\n";
        for (int f = 0; f < l->FaceCount(); ++f) {
            const auto face = l->Face(f);
            for (int k = 0; k < 4; ++k)
                out << " " << face->Corner(k).x << "," << face->Corner(k).y << "," << face->Corner(k).z << "/"
                    << face->TexCoord(k).u << "," << face->TexCoord(k).v;
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace doctest
