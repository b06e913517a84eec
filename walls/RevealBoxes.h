#pragma once
// Whether an end face or the top of a wall strip shows: it is left out where
// a reveal face of the wall's openings lies over it in the same plane (the
// wall's end flush with a jamb, a strip's end at a jamb, a strip's top under
// a sill or a head).

#include <map>
#include <vector>

#include "model3d/Face3D.h"

// A reveal piece of no area is left out of the mesh and of the look-ups.
bool RevealHasArea(const TFace3D& f);

// The reveal faces with area, found by their boxes: a face is asked only
// about the reveals whose boxes come within a millimetre of its own (any
// other lies apart from it, and cannot hide it), so a wall of many openings
// is not looked through once for every strip. The boxes are kept by the
// length class of their run along the wall's main axis, each class sorted
// along it: a search looks back in a class only as far as its longest box
// reaches, so a few long sills or one opening as wide as the wall do not
// make every search look through the short jambs of the whole wall. Level
// reveals (sills and heads) are kept apart by the millimetre they stand at:
// a face that rises can lie in no level plane, and a level face only in one
// at its own height, so that a wall of many wide openings that overlap is
// not looked through for each strip along all their sills and heads. The
// reveals that rise are kept apart by the heights they span (those of the
// commonest spans each on their own, the rest together), so that a face
// above or below the openings' jambs, or in another band, does not look
// through every jamb along its run.
class RevealBoxes {
public:
    explicit RevealBoxes(const std::vector<TFace3D*>& reveals);

    // Whether no reveal face lies over the face in its plane.
    bool Visible(const Point3 c[4]) const;
    // The same, asking every reveal face of the list whose box comes within
    // a millimetre of the face's in turn.
    static bool VisibleAmong(const std::vector<TFace3D*>& reveals, const Point3 c[4]);

private:
    struct Box {
        double lo[3], hi[3];
        const TFace3D* face;
    };
    struct Class {
        std::size_t begin, end;  // in boxes
        double longest;          // run along the axis
    };
    // Boxes by length class, each class sorted along the axis.
    struct Index {
        std::vector<Box> boxes;
        std::vector<Class> classes;
        void Make(int axis);
        // Some box near `box` whose face lies over c in its plane.
        bool Covers(const Point3 c[4], const Box& box, int axis) const;
    };
    static Box BoxOf(const Point3 c[4], const TFace3D* face);

    // Reveals that rise, or have no plane of three corners, of one span of
    // heights (or the rest): the lowest and highest of their boxes.
    struct Rising {
        double lo, hi;
        Index index;
    };
    static constexpr std::size_t kRisingSpans = 16;  // spans kept apart, the rest among them
    std::vector<Rising> rising_;
    std::map<long long, Index> level_;  // level reveals by the millimetre of their lowest corner
    double levelRise_ = 0.0;         // the most a level reveal's box rises
    int axis_ = 0;
};
