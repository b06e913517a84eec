#include "tools/PlanPoints.h"

#include "walls/Walls.h"

namespace tessavo::tools {

bool FindNearestWallPointWithin(const TWalls* walls, const Punkt& p, double within, Punkt& point, int& index)
{
    if (!walls)
        return false;
    double best = within;
    bool found = false;
    for (int i = 0; i < walls->SegmentCount(); ++i) {
        const TWallSegment* s = walls->GetSegment(static_cast<unsigned>(i));
        if (!s)
            continue;
        for (const Point3* q : {&s->StartPoint, &s->EndPoint, &s->CornerAtStart, &s->CornerAtEnd}) {
            const Punkt candidate = SceneOfPlan(*q);
            const double d = Length(candidate - p);
            if (d < best) {
                best = d;
                point = candidate;
                index = i;
                found = true;
            }
        }
    }
    return found;
}

}  // namespace tessavo::tools
