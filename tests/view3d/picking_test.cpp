// The arithmetic of picking: where the 5 x 5 window lies, the colour vote and
// the reading of GL selection buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "view3d/Picking.h"

namespace {

using view3d::NearestSelectionName;
using view3d::PickWindowAt;
using view3d::VoteColour;

// Checks the pure arithmetic behind picking against tables of cases, with no GL context. Pixel
// lists are put together with Repeat and Join, then flattened by Rgba into the bytes VoteColour
// reads. Three of the four tests loop over a local table and print the row's label or inputs on
// failure, so a new rule is usually one more row.
struct Pixel {
    std::uint8_t r, g, b;
};

// Four bytes per pixel, red first and alpha fixed at 255, so 25 pixels become 100 bytes. An empty
// list gives an empty vector, which is how the "no pixels" row reaches VoteColour.
std::vector<std::uint8_t> Rgba(const std::vector<Pixel>& pixels)
{
    std::vector<std::uint8_t> out;
    for (const Pixel& p : pixels) {
        out.insert(out.end(), {p.r, p.g, p.b, 255});
    }
    return out;
}

std::vector<Pixel> Repeat(Pixel p, int n) { return std::vector<Pixel>(static_cast<std::size_t>(n), p); }

std::vector<Pixel> Join(std::initializer_list<std::vector<Pixel>> parts)
{
    std::vector<Pixel> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PickWindow, StaysInsideTheTarget)
{
    struct Case {
        int x, y, width, height;
        int ox, oy;
    } cases[] = {
        {30, 20, 64, 48, 28, 18},  // inside: centred on the point
        {0, 0, 64, 48, 0, 0},      // left and bottom borders: columns and rows 0 to 4
        {1, 2, 64, 48, 0, 0},
        {-7, -3, 64, 48, 0, 0},
        {63, 47, 64, 48, 59, 43},  // right and top borders: the last five columns and rows
        {62, 46, 64, 48, 59, 43},
        {61, 45, 64, 48, 59, 43},
        {500, 500, 64, 48, 59, 43},
        {3, 3, 4, 3, 0, 0},        // a target smaller than the window
    };
    for (const Case& c : cases) {
        // The expected origin is the point minus 2, held between 0 and the size minus 5. In a
        // width of 64, x = 30 gives 28, while x = 63 gives 61 and is cut to 59.
        const auto o = PickWindowAt(c.x, c.y, c.width, c.height);
        EXPECT_EQ(o.x, c.ox) << c.x << "," << c.y;
        EXPECT_EQ(o.y, c.oy) << c.x << "," << c.y;
        // A target of 4 x 3 cannot hold the window, so its origin is 0 and the fit is not checked.
        if (c.width >= 5 && c.height >= 5) {
            EXPECT_LE(o.x + 5, c.width);
            EXPECT_LE(o.y + 5, c.height);
        }
    }
}

TEST(ColourVote, MostFrequentNonWhiteColourWins)
{
    // The ties rest on these values: with blue weighing most, a is 1 + 45 * 256 + 3 * 65536 =
    // 208129, b is 64000 and c is 2. The tie of c with b fixes the byte order, since with red
    // weighing most b would win it.
    const Pixel white{255, 255, 255}, a{1, 45, 3}, b{0, 250, 0}, c{2, 0, 0};
    struct Case {
        const char* what;
        std::vector<Pixel> pixels;
        std::optional<std::vector<std::uint8_t>> expect;
    } cases[] = {
        {"all white: nothing", Repeat(white, 25), std::nullopt},
        {"no pixels: nothing", {}, std::nullopt},
        {"white is never counted, however many", Join({Repeat(white, 24), Repeat(a, 1)}),
         std::vector<std::uint8_t>{1, 45, 3}},
        {"the majority", Join({Repeat(a, 10), Repeat(b, 14), Repeat(white, 1)}),
         std::vector<std::uint8_t>{0, 250, 0}},
        {"12 against 12: the smaller colour value (blue weighs most)",
         Join({Repeat(a, 12), Repeat(b, 12), Repeat(white, 1)}), std::vector<std::uint8_t>{0, 250, 0}},
        {"12 against 12, red against green", Join({Repeat(c, 12), Repeat(b, 12), Repeat(white, 1)}),
         std::vector<std::uint8_t>{2, 0, 0}},
    };
    for (const Case& k : cases) {
        const auto vote = VoteColour(Rgba(k.pixels));
        ASSERT_EQ(vote.has_value(), k.expect.has_value()) << k.what;
        if (vote) {
            EXPECT_EQ(vote->r, (*k.expect)[0]) << k.what;
            EXPECT_EQ(vote->g, (*k.expect)[1]) << k.what;
            EXPECT_EQ(vote->b, (*k.expect)[2]) << k.what;
        }
    }
}

TEST(ColourVote, DecodesObjectNumberAndLayer)
{
    // Number 300 is drawn as red 1, green 45; the layer is the blue byte.
    const auto vote = VoteColour(Rgba({{1, 45, 3}}));
    ASSERT_TRUE(vote);
    // 300 is 1 * 255 + 45; a base of 256 would give 301.
    EXPECT_EQ(view3d::ObjectNumberOf(*vote), 300);
    EXPECT_EQ(vote->b, 3);
}

TEST(SelectionBuffer, NearestHitAndFacePairs)
{
    // A record is its name count, nearest depth, farthest depth, then the names. Read as signed,
    // 0x80000000 would be negative and wrongly win as nearest.
    const std::uint32_t far = 0xF0000000u, near = 0x10000000u;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> buffer;
        int hits;
        unsigned name;
    } cases[] = {
        {"no hit", {1, 5, 6, 9}, 0, 0},
        {"overflow", {1, 5, 6, 9}, -1, 0},
        {"one hit: its name", {1, far, far, 7}, 1, 7},
        {"the nearest of several", {1, far, far, 3, 1, near, far, 8, 1, far - 1, far, 5}, 3, 8},
        {"equal depths: the first", {1, near, far, 4, 1, near, near, 6}, 2, 4},
        {"depths compare unsigned", {1, 0x80000000u, far, 2, 1, 0x7FFFFFFFu, far, 9}, 2, 9},
        {"a record cut off by the buffer does not count", {1, far, far, 3, 2, near, near}, 2, 3},
        {"a record with two names: the last is its name", {2, near, near, 11, 12}, 1, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestSelectionName(c.buffer, c.hits), c.name) << c.what;

    // Names pair up as (name - 1) / 2, so 3 and 4 both give 1. Name 0, also the answer for no hit,
    // has to give -1.
    struct Pair {
        unsigned name;
        int face;
    } pairs[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {201, 100}};
    for (const Pair& p : pairs)
        EXPECT_EQ(view3d::FacePairOfName(p.name), p.face) << p.name;
}

}  // namespace
