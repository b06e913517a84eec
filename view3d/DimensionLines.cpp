/*
 * Works out and draws the dimension chains along the two faces of a wall. ComputeWallDimensions
 * finds the wall's segment, sets up a frame for each face and collects positions along it in whole
 * millimetres; ComputeDimensionChain turns one face's positions into lines and a label.
 * DrawWallDimensions runs both for each frame drawn and keeps no result. Frames and positions are
 * in millimetres, while the finished lines and label position are in metres.
 */
#include "view3d/DimensionLines.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "geometry/Linie.h"
#include "model3d/Object3D.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/TextGL.h"
#include "view3d/GLAttrib.h"
#include "walls/Walls.h"

namespace {

// Distances in millimetres from the wall face: the partial chain runs at 300 and the overall one
// at 500, so the two don't overlap.
constexpr double kPartialOffset = 300.0;
constexpr double kOverallOffset = kPartialOffset + 200.0;
constexpr double kTickHalf = 50.0;
constexpr double kStrokeHalf = 25.0;
constexpr double kJunctionMargin = 10.0;
constexpr double kTextScale = 0.12;
constexpr double kTextLift = 0.3;
constexpr Punkt kUp{0.0, 0.0, 1.0};
constexpr double kWholeMillimetreSlack = 1e-6;
// Height of the digits, in ems, of the font the lengths are written in.
constexpr double kDigitHeight = 0.72;

// The scene mirrors the plan's x axis: plan point (1000, 2000, 0) becomes (-1000, 2000, 0). Plan
// points must pass through here before they are used with the frames.
Punkt Scene(const Point3& p) { return {-p.x, p.y, p.z}; }

int RoundedX(const Macierz4x4& inverse, const Punkt& p)
{
    // Rounds to the nearest millimetre for negative positions too: -3999.6 gives -4000, where a
    // bare cast would give -3999. Edges that round to the same number become one entry in the set.
    return static_cast<int>(std::floor(inverse.TransformPoint(p).x + 0.5));
}

// Where the wall line L1 meets the wall line L2, away from all four ends.
bool Meeting(const Odcinek& l1, const Odcinek& l2, Punkt& at)
{
    at = l1.NearestPointToLine(Prosta(l2.A, l2.B));
    if (at.IsNaN() || !l1.ContainsPoint(at) || !l2.ContainsPoint(at))
        return false;
    // A meeting within 10 mm of an end of either line counts as a corner and not as a junction, so
    // it doesn't cut the chain.
    for (const Punkt& end : {l1.A, l1.B, l2.A, l2.B})
        if (Length(at - end) <= kJunctionMargin)
            return false;
    return true;
}

// The chain keeps the part of the face on one side of the meeting wall.
void CutAt(std::set<int>& positions, int key, bool keepAbove)
{
    // With positions 0, 1000 and 4000 and a cut at 2500, keeping above leaves 2500 and 4000,
    // keeping below leaves 0, 1000 and 2500. The cut itself always stays as the new end of the
    // chain.
    positions.insert(key);
    if (keepAbove) {
        positions.erase(positions.begin(), positions.lower_bound(key));
    } else {
        positions.erase(positions.lower_bound(key), positions.end());
        positions.insert(key);
    }
}

// Adds five lines: the dimension line, a tick across each end and a slanted stroke through each
// end. In the frame, x runs along the wall and z away from it. For 0 to 4000 at offset 500, the
// first tick spans z 450 to 550 and the first stroke goes from (-25, 475) to (25, 525).
void AddDimension(TDimensionChain& chain, const Macierz4x4& frame, double height, double from,
                  double to, double offset)
{
    auto at = [&](double x, double z) { return frame.TransformPoint(Punkt(x, height, z)) * 0.001; };
    chain.lines.emplace_back(at(from, offset), at(to, offset));
    for (const double x : {from, to}) {
        chain.lines.emplace_back(at(x, offset - kTickHalf), at(x, offset + kTickHalf));
    }
    for (const double x : {from, to}) {
        chain.lines.emplace_back(at(x - kStrokeHalf, offset - kStrokeHalf),
                                 at(x + kStrokeHalf, offset + kStrokeHalf));
    }
}

}  // namespace

// Returns false, with out untouched, when no segment owns the object or the segment's GroupId is
// not zero. Pass a fresh out: side1Beyond is only ever set to true here.
bool ComputeWallDimensions(const TObject3D& wall, const TWalls& walls, TWallDimensions& out)
{
    const TWallSegment* segment = nullptr;
    for (const TWallSegment* s : walls.Segments)
        if (s && (s->Object3D == &wall || s->Built3DObject == &wall)) {
            segment = s;
            break;
        }
    if (!segment || segment->GroupId != 0)
        return false;

    const Punkt a = Scene(segment->StartPoint);
    const Punkt e = Scene(segment->EndPoint);
    // The swapped differences give a normal to the wall in the mirrored scene. A wall from (0, 0)
    // to (4000, 0) has n = (0, 1, 0) and s = (1, 0, 0), while its end lies at scene x = -4000, so
    // its side-1 positions run from -4000 to 0.
    const Punkt n = Normalized(Punkt(segment->EndPoint.y - segment->StartPoint.y,
                                     segment->EndPoint.x - segment->StartPoint.x, 0.0));
    const Punkt s = Cross(n, kUp);
    out.frame1 = Macierz4x4::FromAxes(s, kUp, n, a);
    // The second face lies one thickness behind the first. Its frame has x and z reversed, so
    // positive offsets again lead away from the wall.
    out.frame2 = Macierz4x4::FromAxes(-s, kUp, -n, a - n * segment->Thickness);
    const Macierz4x4 inverse1 = out.frame1.Inverted();
    const Macierz4x4 inverse2 = out.frame2.Inverted();

    std::set<int> side1, side2;
    // Vertical edges of the two faces' band layers.
    for (const TObject3DLayer* layer : wall.Layers) {
        if (!layer)
            continue;
        const std::string& name = layer->GetName();
        std::set<int>* positions = nullptr;
        const Macierz4x4* inverse = nullptr;
        // The two prefixes can't both match, as they differ in the seventh character.
        if (view3d::StartsWith(name, "SCIANA_")) {
            positions = &side1;
            inverse = &inverse1;
        } else if (view3d::StartsWith(name, "SCIANA2_")) {
            positions = &side2;
            inverse = &inverse2;
        } else {
            continue;
        }
        for (const auto& face : layer->Faces())
            for (int i = 0; i < 4; ++i) {
                const Point3 c = face->Corner(i);
                const Point3 next = face->Corner((i + 1) % 4);
                // Two neighbouring corners with the same x and y form a vertical edge. The corners
                // are used without Scene, since the built object is already in scene coordinates.
                if (c.x == next.x && c.y == next.y)
                    positions->insert(RoundedX(*inverse, Punkt(c.x, c.y, c.z)));
            }
    }

    // Walls meeting either face cut its chain.
    for (const TWallSegment* other : walls.Segments) {
        if (!other || other == segment)
            continue;
        Punkt j;
        const Odcinek wall1(a, e);
        const Odcinek meeting1(Scene(other->CornerAtStart), Scene(other->CornerAtEnd));
        if (Meeting(wall1, meeting1, j)) {
            // The side on which the meeting wall starts tells which way it runs, and so which part
            // of the chain lies in front of its corner line. A start in front of face 1 keeps the
            // positions above the cut, otherwise those below stay.
            const bool keepAbove = inverse1.TransformPoint(meeting1.A).z > 0.0;
            CutAt(side1, RoundedX(inverse1, j), keepAbove);
        }
        // Without the flag, side 2 keeps just the edges found in the layers.
        if (segment->SplitFlag) {
            const Odcinek wall2(Scene(segment->CornerAtStart), Scene(segment->CornerAtEnd));
            const Odcinek meeting2(Scene(other->StartPoint), Scene(other->EndPoint));
            if (Meeting(wall2, meeting2, j)) {
                // The reversed x and z of frame 2 cancel out. The sign is still the opposite of
                // side 1 because the cut is now at the meeting wall's other face, and the part to
                // keep lies on that side.
                const bool keepAbove = inverse2.TransformPoint(meeting2.A).z < 0.0;
                CutAt(side2, RoundedX(inverse2, j), keepAbove);
            }
        }
    }

    // The sets hand over ascending positions without duplicates, and ComputeDimensionChain relies
    // on this when it takes the first and last as the ends.
    out.side1.assign(side1.begin(), side1.end());
    out.side2.assign(side2.begin(), side2.end());
    // The writing runs along the wall and lies flat, facing up. The origin is zero because the
    // label's position is passed separately when it is drawn.
    out.text1 = Macierz4x4::FromAxes(s * kTextScale, n * kTextScale, kUp, Punkt());
    out.text1.Translate(Punkt(0.0, kTextLift, 0.0));
    out.text2 = Macierz4x4::FromAxes(-s * kTextScale, -n * kTextScale, kUp, Punkt());
    out.text2.Translate(Punkt(0.0, kTextLift, 0.0));
    out.height = walls.GetMaxFloorLevel();

    // Inside an acute corner the chain, 500 mm off the face, runs through
    // the neighbouring wall and out of the room. It goes beyond the wall's
    // other face then, where the side-2 chain would be, unless that one is
    // drawn.
    if (out.side1.size() >= 2 && out.side2.size() < 2) {
        auto at = [&](double x) { return out.frame1.TransformPoint(Punkt(x, out.height, kOverallOffset)); };
        const Odcinek overall(at(out.side1.front()), at(out.side1.back()));
        // Compares plan positions with a tolerance of 1 mm on each axis and ignores the height.
        auto near = [](const Point3& p, const Point3& q) {
            return std::fabs(p.x - q.x) <= 1.0 && std::fabs(p.y - q.y) <= 1.0;
        };
        for (const TWallSegment* other : walls.Segments) {
            if (!other || other == segment || other->GroupId != 0)
                continue;
            // Only walls that share an end with this one are considered, so a wall that crosses
            // the overall line elsewhere doesn't move the chain.
            const bool corner = near(other->StartPoint, segment->StartPoint) ||
                                near(other->StartPoint, segment->EndPoint) ||
                                near(other->EndPoint, segment->StartPoint) ||
                                near(other->EndPoint, segment->EndPoint);
            Punkt j;
            if (corner && Meeting(overall, Odcinek(Scene(other->StartPoint), Scene(other->EndPoint)), j)) {
                // The frame swapped in below keeps s as its x axis, so the positions already
                // collected stay valid. With a thickness of 100, the overall line then runs 600 mm
                // behind face 1.
                out.side1Beyond = true;
                break;
            }
        }
    }
    // The label keeps its frame, so it sits between the line and the wall.
    if (out.side1Beyond)
        out.frame1 = Macierz4x4::FromAxes(s, kUp, -n, a - n * segment->Thickness);
    return true;
}

TDimensionChain ComputeDimensionChain(const std::vector<int>& positions, const Macierz4x4& frame,
                                      double height)
{
    TDimensionChain chain;
    // Fewer than two positions span no length, and the empty chain tells the caller to draw
    // nothing.
    if (positions.size() < 2)
        return chain;
    const double first = positions.front();
    const double last = positions.back();
    AddDimension(chain, frame, height, first, last, kOverallOffset);
    const Punkt from = frame.TransformPoint(Punkt(first, height, kOverallOffset));
    const Punkt to = frame.TransformPoint(Punkt(last, height, kOverallOffset));
    // Whole millimetres, truncated; the frame's axes are unit vectors only to
    // the last bit, so a length a rounding error short of a whole number is
    // that number.
    char text[16];
    // An int needs at most eleven characters and the terminator, so the buffer can't be overrun.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(Length(to - from) + kWholeMillimetreSlack));
    chain.text = text;
    chain.textPosition = (from + to) * 0.5 * 0.001;
    // With exactly two positions a partial chain would only repeat the overall one. Positions 0,
    // 1000 and 4000 add the parts 0 to 1000 and 1000 to 4000, which get lines but no label.
    if (positions.size() > 2)
        for (std::size_t i = 0; i + 1 < positions.size(); ++i)
            AddDimension(chain, frame, height, positions[i], positions[i + 1], kPartialOffset);
    return chain;
}

bool ReadsUpsideDown(const Macierz4x4& textFrame, const Punkt& screenRight, const Punkt& screenUp)
{
    // The frame's x axis carries the text scale, so it is normalised before it is compared with
    // the threshold below.
    const Punkt writing = Normalized(Punkt(textFrame.m[0], textFrame.m[1], textFrame.m[2]));
    const double right = Dot(writing, screenRight);
    // Left or right decides whenever the writing has any such component in the view. Only writing
    // that runs straight up or down falls through, and there a downward run counts as upside down.
    if (std::fabs(right) > 1e-9)
        return right < 0.0;
    return Dot(writing, screenUp) < 0.0;
}

Macierz4x4 TurnedHalfRound(const Macierz4x4& textFrame, double advance)
{
    const Punkt x(textFrame.m[0], textFrame.m[1], textFrame.m[2]);
    const Punkt y(textFrame.m[4], textFrame.m[5], textFrame.m[6]);
    const Punkt z(textFrame.m[8], textFrame.m[9], textFrame.m[10]);
    const Punkt origin(textFrame.m[12], textFrame.m[13], textFrame.m[14]);
    // Reversing x and y turns the text about its own z axis, and the new origin is the opposite
    // corner of the text, so the label covers the same rectangle. With an advance of 2, the turned
    // text starts at (2, 0.72) and runs back to (0, 0).
    return Macierz4x4::FromAxes(-x, -y, z, origin + x * advance + y * kDigitHeight);
}

void TMyOpenGL::DrawWallDimensions(TObject3D* wall, const TWalls* walls)
{
    if (!wall || !walls)
        return;
    TWallDimensions dimensions;
    if (!ComputeWallDimensions(*wall, *walls, dimensions))
        return;
    // Lighting, texturing, colour and width come back as the frame had them.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glLineWidth(1.0f);
    // The lines are sent without normals or texture coordinates, so they have to be drawn in plain
    // colour.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawDimensionChain(dimensions.side1, dimensions.frame1.m, dimensions.text1.m,
                       dimensions.height);
    DrawDimensionChain(dimensions.side2, dimensions.frame2.m, dimensions.text2.m,
                       dimensions.height);
    view3d::PopAttribWithMaterial();
}

void TMyOpenGL::DrawDimensionChain(const std::vector<int>& positions, const double frame[16],
                                   const double textFrame[16], double height)
{
    const TDimensionChain chain = ComputeDimensionChain(positions, Macierz4x4(frame), height);
    if (chain.lines.empty())
        return;
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glLineWidth(1.75f);
    glBegin(GL_LINES);
    for (const auto& [p, q] : chain.lines) {
        glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        glVertex3f(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    }
    glEnd();
    // Without a text renderer the lines are still drawn, just with no length.
    if (!textGL)
        return;
    // The label reads from the bottom or from the right of the view, however
    // the wall runs.
    Macierz4x4 orientation(textFrame);
    const Kamera& cam = parameters->camera;
    // The cross product of view direction and up is the screen's right. The test is made on every
    // draw, so the label turns as the camera moves round the wall.
    if (ReadsUpsideDown(orientation, Cross(cam.direction, cam.up), cam.up)) {
        if (!textGL->GlyphsBuilt())
            textGL->DrawText("", chain.textPosition, textFrame);  // builds the glyphs
        orientation = TurnedHalfRound(orientation, textGL->Advance(chain.text));
    }
    textGL->DrawText(chain.text.c_str(), chain.textPosition, orientation.m);
}
