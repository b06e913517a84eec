// The glow strips of frame cupboards (type 11), drawn over every view frame
// of the designer (never into the preview picture).
#include "cupboards/CupboardsController.h"

#include <GL/gl.h>

#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TileTexture.h"
#include "cupboards/CupboardTypes.h"
#include "document/PlacementView.h"
#include "geometry/Macierz.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::cupboards {

std::vector<GlowStrip> GlowStrips(const Punkt& p, float w)
{
    std::vector<GlowStrip> strips;
    constexpr double kBandHeight = 0.055;
    // Corners 0, 1, 2 and 1, 2, 3 make the two triangles; going round the rectangle instead would
    // fold the strip over itself.
    strips.push_back(GlowStrip{{p, p + Punkt(0, w, 0), p + Punkt(0, 0, kBandHeight), p + Punkt(0, w, kBandHeight)}});
    constexpr double kSquare = 0.05;
    // A width of 0.6 gives starts at 0.02, 0.14, 0.26, 0.38 and 0.50, so five squares; at 0.04 or
    // less only the band is left.
    for (float k = 0.02f; w - 0.02f > k; k += 0.12f) {
        const Punkt q(p.x + 0.001, p.y + k, p.z);
        strips.push_back(
            GlowStrip{{q, q + Punkt(0, kSquare, 0), q + Punkt(0, 0, kSquare), q + Punkt(0, kSquare, kSquare)}});
    }
    return strips;
}

}  // namespace tessavo::cupboards

using namespace tessavo::cupboards;

void CupboardsController::DrawFrameHighlights(TMyOpenGL& view)
{
    // Covers the blending, depth mask, texture and colour changed below. The pop at the end runs
    // even when nothing was drawn, which keeps the attribute stack balanced.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT);
    bool begun = false;
    for (TElement* item : cupboards_->Items()) {
        auto* e = dynamic_cast<TElementEx*>(item);
        if (!e || !e->Object3D || CupboardTypeOf(e) != kGlowCupboard)
            continue;
        if (!begun) {
            // The strips add light to what lies behind them.
            glEnable(GL_TEXTURE_2D);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_LIGHTING);
            // The squares lie over the band, so no strip may write depth and hide another.
            glDepthMask(GL_FALSE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glEnable(GL_BLEND);
            if (view.GlowTexture() > 0 && view.GetTextureManager())
                view.GetTextureManager()->Bind(view.GlowTexture());
            begun = true;
        }
        const Macierz4x4 placement = placement::ObjectPlacementMatrix(*e->Object3D);
        double low[3], high[3];
        e->Object3D->GetBoundingBox(low, high);
        float corner[3] = {static_cast<float>(low[0]), static_cast<float>(low[1]), static_cast<float>(low[2])};
        TransformPointByMatrix(placement.m, corner);
        Punkt p(corner[0], corner[1], corner[2]);
        // Moves from the box's low corner by the depth plus 4 mm: a cupboard 560 deep gets its
        // strips 0.564 m further along x.
        p.x += (e->SizeY + 4.0f) * 0.001f;
        // Lowered by 20 mm, so the 55 mm band runs from 20 below the corner to 35 above it.
        p.z -= 0.02;
        // With lighting off this colour counts directly, and its alpha scales down the light
        // added.
        glColor4f(1.0f, 1.0f, 1.0f, 0.35f);
        for (const GlowStrip& s : GlowStrips(p, e->SizeX * 0.001f)) {
            static constexpr float kTexture[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            glBegin(GL_TRIANGLE_STRIP);
            for (int i = 0; i < 4; ++i) {
                glTexCoord2f(kTexture[i][0], kTexture[i][1]);
                glVertex3d(s.corners[i].x, s.corners[i].y, s.corners[i].z);
            }
            glEnd();
        }
    }
    if (begun)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopAttrib();
}
