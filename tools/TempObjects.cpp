#include "tools/TempObjects.h"

#include <GL/gl.h>

#include <utility>

#include "document/SceneFollower.h"
#include "view3d/MyOpenGL.h"
#include "view3d/DimensionLines.h"
#include "view3d/TextGL.h"

namespace tessavo::tools {

// ---- line ----

Temp3DLineToDraw::Temp3DLineToDraw(const Punkt& first, const Punkt& second, std::uint8_t red,
                                   std::uint8_t green, std::uint8_t blue, std::uint8_t alpha, float width)
    : first_(first), second_(second), red_(red), green_(green), blue_(blue), alpha_(alpha), width_(width)
{
}

void Temp3DLineToDraw::SetEnds(const Punkt& first, const Punkt& second)
{
    first_ = first;
    second_ = second;
}

void Temp3DLineToDraw::SetColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    red_ = red;
    green_ = green;
    blue_ = blue;
}

void Temp3DLineToDraw::DrawLine() const
{
    glLineWidth(width_);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const bool translucent = alpha_ < 255;
    if (translucent)
        glEnable(GL_BLEND);
    glBegin(GL_LINES);
    glColor4ub(red_, green_, blue_, alpha_);
    glVertex3d(first_.x, first_.y, first_.z);
    glVertex3d(second_.x, second_.y, second_.z);
    glEnd();
    if (translucent)
        glDisable(GL_BLEND);
}

void Temp3DLineToDraw::Draw() { DrawLine(); }

// ---- measuring line ----

Macierz4x4 Temp3DMeasuringLineToDraw::LabelFrame(const Punkt& first, const Punkt& second, bool perspective)
{
    const double axisLength = 2.0 * kLabelSize;
    Punkt d = first - second;
    Punkt s(-d.y, d.x, 0.0);  // up x d, before d is normalised
    Punkt u(0.0, 0.0, 1.0);
    d = Normalized(d) * axisLength;
    s = Normalized(s) * axisLength;
    u = Normalized(u) * axisLength;
    Macierz4x4 frame = Macierz4x4::FromAxes(d, s, u, Punkt(0.0, 0.0, 0.0));
    if (!perspective)
        frame.Translate(Punkt(0.0, 0.3, 0.0));
    return frame;
}

void Temp3DMeasuringLineToDraw::Draw()
{
    DrawLine();
    TMyOpenGL* view = scene_ ? scene_->GetRenderer() : nullptr;
    if (!view || !view->TextGL())
        return;
    const Kamera& camera = view->GetCamera();
    Macierz4x4 frame = LabelFrame(First(), Second(), camera.IsPerspective());
    // The length reads from the bottom or the right of the view, whichever
    // way the line was drawn, as the walls' dimension lines do.
    if (ReadsUpsideDown(frame, Cross(camera.direction, camera.up), camera.up)) {
        if (!view->TextGL()->GlyphsBuilt())
            view->TextGL()->DrawText("", LabelPosition(), frame.m);  // builds the glyphs
        frame = TurnedHalfRound(frame, view->TextGL()->Advance(label_));
    }
    const bool translucent = Alpha() < 255;
    if (translucent)
        glEnable(GL_BLEND);
    // The glyphs take the line's colour, still current.
    view->TextGL()->DrawText(label_.c_str(), LabelPosition(), frame.m);
    if (translucent)
        glDisable(GL_BLEND);
}

// ---- group ----

void CompoundTempObjectToDraw::Add(TempObjectToDrawSharedPtr object)
{
    if (object)
        items_.push_back(std::move(object));
}

TempObjectToDraw* CompoundTempObjectToDraw::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void CompoundTempObjectToDraw::Draw()
{
    for (const TempObjectToDrawSharedPtr& item : items_)
        item->Draw();
}

}  // namespace tessavo::tools
