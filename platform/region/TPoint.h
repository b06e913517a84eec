#pragma once
// The platform's integer point: two 32-bit signed coordinates (plan units,
// pixels). An aggregate, so TPoint{x, y} and TPoint(x, y) both work.

struct TPoint {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};
