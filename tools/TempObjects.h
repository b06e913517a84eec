#pragma once
// Temporary drawing objects of the plan tools: the rubber bands, dimension
// lines and marks that the draw-walls and divide tools show over the 3D view
// while they work. They are no part of the project; the renderer draws the
// current tool's top object after the scene (TToolOverlay::Draw), in scene
// metres with z up, depth-tested as the scene leaves the depth test.
//
//     auto group = std::make_shared<CompoundTempObjectToDraw>();
//     auto line = std::make_shared<Temp3DLineToDraw>(a, b, 255, 128, 255, 96, 5.0f);
//     group->Add(line);
//     view.Render(true, false);          // the host hands `group` to the view
//
// Children are held through shared pointers: a group keeps what it holds
// alive, and a child may sit in more than one group (the partition tool's
// views share their groups). GUI thread only; Draw needs the view's context.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Macierz.h"
#include "geometry/Punkt.h"
#include "view3d/ViewHost.h"

class TSceneFollower;

namespace tessavo::tools {

class TempObjectToDraw : public TToolOverlay {
public:
    ~TempObjectToDraw() override = default;
    void Draw() override = 0;
};

using TempObjectToDrawSharedPtr = std::shared_ptr<TempObjectToDraw>;

// One straight line.
class Temp3DLineToDraw : public TempObjectToDraw {
public:
    Temp3DLineToDraw() = default;
    Temp3DLineToDraw(const Punkt& first, const Punkt& second, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue, std::uint8_t alpha, float width);

    void SetEnds(const Punkt& first, const Punkt& second);
    // Alpha stays as it is.
    void SetColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Line width in pixels; lighting and texturing are switched off (and left
    // off); a translucent line blends for itself only.
    void Draw() override;

    const Punkt& First() const { return first_; }
    const Punkt& Second() const { return second_; }
    std::uint8_t Red() const { return red_; }
    std::uint8_t Green() const { return green_; }
    std::uint8_t Blue() const { return blue_; }
    std::uint8_t Alpha() const { return alpha_; }
    float Width() const { return width_; }

protected:
    void DrawLine() const;

private:
    Punkt first_;
    Punkt second_;
    std::uint8_t red_ = 255;
    std::uint8_t green_ = 255;
    std::uint8_t blue_ = 255;
    std::uint8_t alpha_ = 255;
    float width_ = 2.0f;
};

// A line with a label (the plan tools write lengths in millimetres). The
// label is drawn with the 3D view's text glyphs, which the document's
// renderer holds: without a document or a renderer only the line is drawn.
class Temp3DMeasuringLineToDraw : public Temp3DLineToDraw {
public:
    explicit Temp3DMeasuringLineToDraw(TSceneFollower* scene = nullptr) : scene_(scene) {}

    void SetLabel(const std::string& label) { label_ = label; }
    const std::string& Label() const { return label_; }
    void Draw() override;

    // Glyph size of the labels: one em is 2 x 0.06 m.
    static constexpr double kLabelSize = 0.06;
    // The frame the label is written in: along first - second, its glyphs'
    // up across the line in the horizontal plane, one em 0.12 m; in the plan
    // (orthographic) views moved 0.3 em to the side, off the line.
    static Macierz4x4 LabelFrame(const Punkt& first, const Punkt& second, bool perspective);
    // Where the label starts: the middle of the line.
    Punkt LabelPosition() const { return (First() + Second()) * 0.5; }

private:
    TSceneFollower* scene_;
    std::string label_;
};

// An ordered group of objects, drawn in order. A group may hold groups.
class CompoundTempObjectToDraw : public TempObjectToDraw {
public:
    void Add(TempObjectToDrawSharedPtr object);
    // Releases the children (what others still hold stays alive).
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    // Null for an index outside 0 .. Count() - 1.
    TempObjectToDraw* GetItem(int index) const;
    void Draw() override;

private:
    std::vector<TempObjectToDrawSharedPtr> items_;
};

}  // namespace tessavo::tools
