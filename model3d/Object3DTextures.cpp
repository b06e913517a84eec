// The mesh object's and layers' links to the 3D view's texture manager.
#include <climits>
#include <cmath>

#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "model3d/TextureSource.h"

std::string TObject3DLayer::GetTextureFileName() const
{
    if (!Params.TextureManager)
        return {};
    return Params.TextureManager->GetTextureNameOf(&Params.TextureId);
}

int TObject3D::SetLayerMaterial(TTextureSource* manager, int layerIndex,
                                const std::string& remoteName, const std::string& localName,
                                int width, int height, bool tileGrid, float angle,
                                std::int32_t colour, float transparency, bool /*unused*/)
{
    if (!manager)
        return 0;
    // Without a picture the texture is a plain one of the colour.
    const int textureId = localName.empty()
                              ? manager->GetTexture(std::string(), std::string(), colour, false)
                              : manager->GetTexture(remoteName, localName, colour, false);
    if (layerIndex >= 0 && layerIndex < LayerCount()) {
        TObject3DLayer* layer = Layers[static_cast<std::size_t>(layerIndex)];
        // A value up to 1 is a fraction, anything above a percentage. Scaled
        // in float: 0.7f * 100 is 70 there, but 69.99999... in double.
        float scaled = transparency;
        if (scaled <= 1.0f)
            scaled *= 100.0f;
        double t = scaled;
        const auto c = static_cast<std::uint32_t>(colour);
        layer->Params.Color[0] = static_cast<float>(c & 0xFF) / 255.0f;
        layer->Params.Color[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        layer->Params.Color[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        layer->Params.Color[3] = 0.0f;
        t = std::trunc(t);
        layer->Params.Transparency = std::isnan(t) ? 100
                                     : t > INT_MAX  ? INT_MAX
                                     : t < INT_MIN  ? INT_MIN
                                                    : static_cast<int>(t);
    }
    return SetLayerTexture(manager, layerIndex, textureId, width, height, tileGrid, angle);
}
