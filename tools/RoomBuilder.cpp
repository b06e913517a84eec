#include "tools/RoomBuilder.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "walls/Walls.h"

namespace tessavo::tools {

namespace {

enum Letter { A, B, C, D, E };

const RoomShapeInfo kShapes[kRoomShapeCount] = {
    {{true, true, false, false, false}, {450, 450, 0, 0, 0}},      // rectangle
    {{true, true, true, false, false}, {450, 450, 150, 0, 0}},     // one corner cut
    {{true, true, true, true, false}, {450, 450, 250, 250, 0}},    // L
    {{true, true, true, true, true}, {500, 300, 100, 200, 150}},   // recess
    {{true, true, true, true, true}, {500, 500, 100, 100, 200}},   // block
    {{true, true, true, false, false}, {700, 500, 200, 0, 0}},     // trapezoid
    {{true, true, false, false, false}, {700, 500, 0, 0, 0}},      // right triangle
    {{true, true, true, true, true}, {500, 300, 80, 150, 100}},    // bay
};

const char* const kLetters[kRoomShapeCount] = {
    "A  B", "A  BC", "DBAC ", "E DC BA", "C ED BA", "ABC", "BA ", "ECD  BA",
};

Point3 P(std::int64_t x, std::int64_t y)
{
    Point3 p;
    p.x = static_cast<double>(x);
    p.y = static_cast<double>(y);
    return p;
}

// Plan points are whole millimetres well inside 32 bits, so the tests below
// are exact in 64-bit integers.
struct IP {
    std::int64_t x, y;
    bool operator==(const IP&) const = default;
};

std::int64_t Cross(IP o, IP a, IP b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

int Sign(std::int64_t v) { return (v > 0) - (v < 0); }

bool OnSegment(IP p, IP a, IP b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Closed segments share at least one point.
bool SegmentsMeet(IP a, IP b, IP c, IP d)
{
    const int d1 = Sign(Cross(a, b, c));
    const int d2 = Sign(Cross(a, b, d));
    const int d3 = Sign(Cross(c, d, a));
    const int d4 = Sign(Cross(c, d, b));
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    if (d1 == 0 && OnSegment(c, a, b)) return true;
    if (d2 == 0 && OnSegment(d, a, b)) return true;
    if (d3 == 0 && OnSegment(a, c, d)) return true;
    if (d4 == 0 && OnSegment(b, c, d)) return true;
    return false;
}

}  // namespace

const RoomShapeInfo* ShapeInfo(int shape)
{
    return shape >= 0 && shape < kRoomShapeCount ? &kShapes[shape] : nullptr;
}

const char* ShapeWallLetters(int shape)
{
    return shape >= 0 && shape < kRoomShapeCount ? kLetters[shape] : nullptr;
}

std::string KeepDigitsOnly(const std::string& text)
{
    std::string out;
    for (char ch : text)
        if (ch >= '0' && ch <= '9')
            out += ch;
    return out;
}

std::int32_t LengthFromBoxText(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == n)
        return 0;
    std::int64_t cm = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        cm = cm * 10 + (text[i] - '0');
        if (cm > std::numeric_limits<std::int32_t>::max())
            return 0;   // not a 32-bit number
    }
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i != n)
        return 0;
    // Ten times a large number of centimetres stays large: it is clamped to
    // the longest wall afterwards rather than wrapping round to a short one.
    const std::int64_t mm = (negative ? -cm : cm) * 10;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(mm, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

RoomLengths ClampRoomLengths(int shape, RoomLengths l)
{
    for (int k = 0; k < kRoomLengthCount; ++k) {
        const std::int32_t shortest = k == C && shape == 0 ? 0 : kMinRoomLength;
        l[k] = std::clamp(l[k], shortest, kMaxRoomLength);
    }
    // After the limits, so that the legs stay shorter than both sides as built.
    if (shape == 1 && (l[C] >= l[A] || l[C] >= l[B]))
        l[C] = std::min(l[A], l[B]) - 150;
    return l;
}

std::vector<Point3> RoomShapePoints(int shape, const RoomLengths& l)
{
    const std::int64_t a = l[A], b = l[B], c = l[C], d = l[D], e = l[E];
    switch (shape) {
    case 0: return {P(0, 0), P(a, 0), P(a, b), P(0, b)};
    case 1: return {P(c, 0), P(a, 0), P(a, b), P(0, b), P(0, c)};
    case 2: return {P(a - d, 0), P(a, 0), P(a, b), P(0, b), P(0, b - c), P(a - d, b - c)};
    case 3: return {P(0, c), P(e, c), P(e, 0), P(e + d, 0), P(e + d, c), P(a, c), P(a, c + b), P(0, c + b)};
    case 4: return {P(0, 0), P(c, 0), P(c, d), P(c + e, d), P(c + e, 0), P(a, 0), P(a, b), P(0, b)};
    case 5: {
        const std::int64_t h = (a - c) / 2;   // C++ division truncates toward zero
        return {P(0, 0), P(a, 0), P(a - h, b), P(h, b)};
    }
    case 6: return {P(a, 0), P(a, b), P(0, b)};
    case 7:
        return {P(0, c), P(e, c), P(e + c, 0), P(e + c + d, 0), P(e + d + 2 * c, c), P(a, c), P(a, c + b),
                P(0, c + b)};
    default: return {};
    }
}

void AddRoomWalls(TWalls& walls, const std::vector<Point3>& points)
{
    walls.Clear();
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k)
        walls.AddSegment(points[k], points[(k + 1) % n], 0, kRoomWallThickness, kRoomWallHeight, 0);
    walls.MoveToOrigin();
}

bool IsSimpleRoomOutline(const std::vector<Point3>& points)
{
    std::vector<IP> pts;
    for (const Point3& p : points) {
        const IP q{static_cast<std::int64_t>(p.x), static_cast<std::int64_t>(p.y)};
        if (pts.empty() || !(pts.back() == q))
            pts.push_back(q);
    }
    while (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
    const std::size_t n = pts.size();
    if (n < 3)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const IP a = pts[i], b = pts[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const IP c = pts[j], d = pts[(j + 1) % n];
            const bool next = j == i + 1;
            const bool wraps = i == 0 && j == n - 1;
            if (next || wraps) {
                // Neighbours share one corner; they may not fold back over each other.
                const IP s = next ? b : a;               // the shared corner
                const IP u = next ? a : b;               // far end of wall i
                const IP v = next ? d : c;               // far end of wall j
                if (Cross(s, u, v) == 0 && (u.x - s.x) * (v.x - s.x) + (u.y - s.y) * (v.y - s.y) > 0)
                    return false;
                continue;
            }
            if (SegmentsMeet(a, b, c, d))
                return false;
        }
    }
    return true;
}

std::string LengthsToChange(int shape, const RoomLengths& lengths)
{
    const RoomShapeInfo* info = ShapeInfo(shape);
    if (!info)
        return {};
    auto fine = [shape](const RoomLengths& l) {
        return IsSimpleRoomOutline(RoomShapePoints(shape, ClampRoomLengths(shape, l)));
    };
    if (fine(lengths))
        return {};
    std::string letters, shown;
    for (int k = 0; k < kRoomLengthCount; ++k) {
        if (!info->shown[k])
            continue;
        const char letter = static_cast<char>('A' + k);
        shown += letter;
        RoomLengths trial = lengths;
        for (std::int32_t cm = kMinRoomLength / 10; cm <= kMaxRoomLength / 10; ++cm) {
            trial[k] = cm * 10;
            if (fine(trial)) {
                letters += letter;
                break;
            }
        }
    }
    return letters.empty() ? shown : letters;
}

namespace {

// `text` with its first "%<n>" replaced by `value`.
std::string Substitute(std::string text, char n, const std::string& value)
{
    const std::string mark{'%', n};
    const std::size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

std::string CrossingWallsMessage(const std::string& letters, const std::string& sentence,
                                 const std::string& lastPair)
{
    std::string list;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::string letter(1, letters[i]);
        if (i == 0)
            list = letter;
        else if (i + 1 == letters.size())
            list = Substitute(Substitute(lastPair, '1', list), '2', letter);
        else
            list += ", " + letter;
    }
    return Substitute(sentence, '1', list);
}

}  // namespace tessavo::tools
