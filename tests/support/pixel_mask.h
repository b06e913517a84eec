// Comparing small pictures drawn into a frame, such as a label's digits:
// which pixels of a box are ink, cropped to them, and whether two such
// pictures read the same way up.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tessavo::test {

using PixelMask = std::vector<std::vector<bool>>;

// The pixels of the box from (x0, y0) to (x1, y1), ends included and in any
// order, for which ink(x, y) holds, cropped to the rows and columns that
// have any; empty when none has.
template <class Ink>
PixelMask CropToInk(int x0, int y0, int x1, int y1, Ink ink)
{
    int left = 0, right = -1, bottom = 0, top = -1;
    bool any = false;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            if (ink(x, y)) {
                left = any ? std::min(left, x) : x;
                right = any ? std::max(right, x) : x;
                bottom = any ? std::min(bottom, y) : y;
                top = any ? std::max(top, y) : y;
                any = true;
            }
    PixelMask mask;
    for (int y = bottom; y <= top; ++y) {
        mask.emplace_back();
        for (int x = left; x <= right; ++x) mask.back().push_back(ink(x, y));
    }
    return mask;
}

// Whether `other` shows the picture of `first` the same way up: the same size
// give or take a pixel of rounding, three quarters of the pixels alike, and
// clearly more alike than with `other` turned half round.
inline ::testing::AssertionResult ReadTheSameWay(const PixelMask& first, const PixelMask& other)
{
    if (first.empty() || other.empty()) return ::testing::AssertionFailure() << "a picture is empty";
    if (std::abs(static_cast<int>(first.size()) - static_cast<int>(other.size())) > 1 ||
        std::abs(static_cast<int>(first[0].size()) - static_cast<int>(other[0].size())) > 1)
        return ::testing::AssertionFailure() << "sizes " << first[0].size() << "x" << first.size() << " and "
                                             << other[0].size() << "x" << other.size();
    int same = 0, turned = 0;
    const std::size_t h = std::min(first.size(), other.size());
    const std::size_t w = std::min(first[0].size(), other[0].size());
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            same += first[y][x] == other[y][x];
            turned += first[y][x] == other[h - 1 - y][w - 1 - x];
        }
    const int all = static_cast<int>(h * w);
    if (same <= all * 3 / 4) return ::testing::AssertionFailure() << same << " of " << all << " pixels alike";
    if (same <= turned + all / 10)
        return ::testing::AssertionFailure() << "as alike turned round: " << same << " against " << turned;
    return ::testing::AssertionSuccess();
}

}  // namespace tessavo::test
