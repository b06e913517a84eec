#pragma once
// A colour scheme shown as a small bathroom: a room of 3 x 3 m seen through
// its open front, the walls in their bands (bottom, decor strip, top), the
// floor laid in tiles, a bath along the back wall.
#include <QImage>

namespace tessavo::sample {

struct Surface {
    QImage picture;     // covers sizeMm x sizeMm of the surface
    double sizeMm = 400;
    bool tiled = false; // grout lines every sizeMm
};

struct RoomLook {
    Surface floor, bottom, decor, top;
    double bottomHeight = 1200, decorHeight = 100;  // mm
};

QImage DrawRoom(const RoomLook& look, int widthPx, int heightPx);

}  // namespace tessavo::sample
