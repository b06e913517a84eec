// The 3D mesh of one wall segment: both sides cut into the lower tile band,
// the decor strip and the upper part, the back, the ends, the top, the
// bottom and the reveals of its doors and windows.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>
#include <cmath>
#include <vector>

#include "geometry/Linie.h"
#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "walls/RevealBoxes.h"
#include "walls/WallStrips.h"
#include "walls/Walls.h"

namespace {

Point3 At(const Point3& p, double z) { return Point3{p.x, p.y, z, p.edge}; }

TObject3DLayer* NewLayer(TObject3D* obj, const char* name, float grey, float mappingLength)
{
    TObject3DLayer* l = obj->AddNewLayer();
    l->SetName(name);
    l->Params.Color[0] = l->Params.Color[1] = l->Params.Color[2] = grey / 255.0f;
    l->Params.Color[3] = 0.0f;
    if (mappingLength > 0.0f)
        l->SurfaceLength = mappingLength;
    return l;
}

bool Drawn(const float* first) { return first[0] != first[1]; }
bool SecondDrawn(const float* first, const float* second)
{
    return first[1] <= second[0] && second[0] < second[1];
}

// Top of the highest solid part of a strip; the strip's first bottom when it
// has none.
float StripTop(const WallStrip& s, float firstBottom)
{
    float z = firstBottom;
    bool any = false;
    const float* firsts[3] = {s.LowerFirst, s.DecorFirst, s.UpperFirst};
    const float* seconds[3] = {s.LowerSecond, s.DecorSecond, s.UpperSecond};
    for (int i = 0; i < 3; ++i) {
        if (Drawn(firsts[i])) {
            z = any ? std::max(z, firsts[i][1]) : firsts[i][1];
            any = true;
        }
        if (SecondDrawn(firsts[i], seconds[i])) {
            z = any ? std::max(z, seconds[i][1]) : seconds[i][1];
            any = true;
        }
    }
    return z;
}

} // namespace

struct TWallMeshBuild::Work {
    TWallSegment* seg = nullptr;
    std::unique_ptr<TObject3D> obj;
    // Cuts the wall at its openings over the first steps; then its strips
    // and reveal faces are the build's, and the boxes of the reveals made.
    std::unique_ptr<TOpeningCutter> cutter;
    std::vector<WallStrip> strips;
    std::vector<TFace3D*> reveals;  // owned
    std::unique_ptr<RevealBoxes> boxes;
    float L = 0.0f, D = 0.0f;
    bool split = false;
    bool bandExists[3] = {false, false, false};
    TObject3DLayer* side1[3] = {nullptr, nullptr, nullptr};
    TObject3DLayer* side2[3] = {nullptr, nullptr, nullptr};
    TObject3DLayer* end3[3] = {nullptr, nullptr, nullptr};
    TObject3DLayer* end4[3] = {nullptr, nullptr, nullptr};
    TObject3DLayer* back = nullptr;
    TObject3DLayer* top = nullptr;
    // The reveals' layers, one per zone name, in the order first met.
    std::vector<TObject3DLayer*> revealLayers;
    std::size_t nextStrip = 0;
    std::size_t nextReveal = 0;

    ~Work()
    {
        for (TFace3D* f : reveals)
            delete f;
    }
    void AddStrip(const WallStrip& st);
    void AddReveal(TFace3D* f);
};

TWallMeshBuild::TWallMeshBuild(TWallSegment* seg, float planOffsetX, float planOffsetY, float planScale,
                               const float* lowerBandHeight, const float* decorBandHeight)
    : work_(std::make_unique<Work>())
{
    Work& w = *work_;
    w.seg = seg;
    const float H = seg->Height;
    float L = lowerBandHeight ? *lowerBandHeight : seg->LowerBandHeight;
    float D = L + (decorBandHeight ? *decorBandHeight : seg->DecorBandHeight);
    L = std::min(L, H);
    D = std::min(D, H);
    // A negative lower band is no band (as in the band ranges); the strips
    // must not reach below the floor.
    if (L < 0.0f)
        L = 0.0f;

    // The openings sorted along the wall now; the wall cut at them in the
    // first steps. The reveal faces are the build's: a build dropped
    // half-way frees them, and the segment is not touched again until the
    // mesh is taken.
    w.cutter = std::make_unique<TOpeningCutter>(seg, planOffsetX, planOffsetY, planScale, L, D);

    w.obj = std::make_unique<TObject3D>();
    TObject3D* obj = w.obj.get();
    obj->Clear();
    obj->Name = "SCIANA";
    obj->ModelName = "SCIANA";

    const float length = static_cast<float>(seg->GetLength());
    w.split = seg->SplitFlag != 0;
    w.bandExists[0] = L > 0.0f;
    w.bandExists[1] = D > L;
    w.bandExists[2] = D < H;
    static const char* const side1Names[3] = {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"};
    static const char* const side2Names[3] = {"SCIANA2_PLYTKI", "SCIANA2_DECOR", "SCIANA2_KOLOR"};
    static const char* const end3Names[3] = {"SCIANA3_PLYTKI", "SCIANA3_DECOR", "SCIANA3_KOLOR"};
    static const char* const end4Names[3] = {"SCIANA4_PLYTKI", "SCIANA4_DECOR", "SCIANA4_KOLOR"};
    for (int i = 0; i < 3; ++i)
        if (w.bandExists[i])
            w.side1[i] = NewLayer(obj, side1Names[i], 255.0f, length);
    if (w.split)
        for (int i = 0; i < 3; ++i)
            if (w.bandExists[i]) {
                w.side2[i] = NewLayer(obj, side2Names[i], 255.0f, length);
                w.end3[i] = NewLayer(obj, end3Names[i], 255.0f, 0.0f);
                w.end4[i] = NewLayer(obj, end4Names[i], 255.0f, 0.0f);
            }
    w.back = NewLayer(obj, "_SCIANA_TYL", 255.0f, 0.0f);
    w.top = NewLayer(obj, "SCIANA_GORA", 63.75f, 0.0f);

    if (D < L)
        D = L;
    w.L = L;
    w.D = D;
}

TWallMeshBuild::~TWallMeshBuild() = default;

TWallSegment* TWallMeshBuild::Segment() const { return work_ ? work_->seg : nullptr; }

void TWallMeshBuild::Work::AddStrip(const WallStrip& st)
{
    const Point3& s1 = st.Side1Start;
    const Point3& e1 = st.Side1End;
    const Point3& s2 = st.Side2Start;
    const Point3& e2 = st.Side2End;
    const float* firsts[3] = {st.LowerFirst, st.DecorFirst, st.UpperFirst};
    const float* seconds[3] = {st.LowerSecond, st.DecorSecond, st.UpperSecond};
    bool firstBlock = true;
    for (int band = 0; band < 3; ++band) {
        if (!bandExists[band])
            continue;
        const float f0 = firsts[band][0], f1 = firsts[band][1];
        const float g0 = seconds[band][0], g1 = seconds[band][1];
        TObject3DLayer* sideTwo = split ? side2[band] : back;
        if (f0 != f1) {
            side1[band]->AddQuad(At(s1, f1), At(s1, f0), At(e1, f0), At(e1, f1));
            sideTwo->AddQuad(At(s2, f1), At(s2, f0), At(e2, f0), At(e2, f1));
        }
        if (firstBlock) {
            // The ends and the top are made in the first band that exists,
            // so that a wall without a lower band is closed as well.
            const float Z = StripTop(st, f0);
            if (f0 != f1 && Z > f0) {
                // An end of the strip, across the wall from edge a to edge b
                // (the order turns it outwards): one quad on the back, or cut
                // at the bands onto the end's own layers.
                const float h[4] = {st.LowerFirst[0], st.LowerFirst[1], st.DecorFirst[1], Z};
                const auto addEnd = [&](const Point3& a, const Point3& b, TObject3DLayer* const (&layers)[3]) {
                    const Point3 face[4] = {At(a, f0), At(a, Z), At(b, Z), At(b, f0)};
                    if (!boxes->Visible(face))
                        return;
                    if (!split) {
                        back->AddQuad(face[0], face[1], face[2], face[3]);
                        return;
                    }
                    for (int k = 0; k < 3; ++k)
                        if (layers[k])
                            layers[k]->AddQuad(At(a, h[k]), At(a, h[k + 1]), At(b, h[k + 1]), At(b, h[k]));
                };
                addEnd(s1, s2, end3);
                addEnd(e2, e1, end4);
            }
            if (Z > f0) {
                const Point3 topFace[4] = {At(s2, Z), At(s1, Z), At(e1, Z), At(e2, Z)};
                if (boxes->Visible(topFace))
                    top->AddQuad(topFace[0], topFace[1], topFace[2], topFace[3]);
            }
        }
        if (f1 <= g0 && g0 < g1) {
            side1[band]->AddQuad(At(s1, g1), At(s1, g0), At(e1, g0), At(e1, g1));
            sideTwo->AddQuad(At(s2, g0), At(e2, g0), At(e2, g1), At(s2, g1));
        }
        if (firstBlock)
            back->AddQuad(At(s1, f0), At(e1, f0), At(e2, f0), At(s2, f0));
        firstBlock = false;
    }
}

void TWallMeshBuild::Work::AddReveal(TFace3D* f)
{
    // Pieces of no area would only be empty zones to texture.
    if (!RevealHasArea(*f))
        return;
    // The reveals of every opening share one layer per zone, each face tiled
    // from its own corner: a wall of thousands of openings stays a handful of
    // layers to texture, list and draw.
    const char* name = f->Name.empty() ? "SCIANA_FRAMUGA" : f->Name.c_str();
    TObject3DLayer* l = nullptr;
    for (TObject3DLayer* r : revealLayers)
        if (r->GetName() == name) {
            l = r;
            break;
        }
    if (!l) {
        l = NewLayer(obj.get(), name, 255.0f, 0.0f);
        l->FacesMappedApart = true;
        revealLayers.push_back(l);
    }
    l->AddFace(f, false);
}

bool TWallMeshBuild::Step(std::chrono::steady_clock::time_point until)
{
    Work& w = *work_;
    // A strip is a handful of faces, a reveal one face: the clock is asked
    // after each, so that a wall of thousands of openings spreads over as
    // many steps as it needs.
    bool first = true;
    const auto late = [&] { return !std::exchange(first, false) && std::chrono::steady_clock::now() >= until; };
    if (w.cutter) {
        // An opening at a time, then the boxes of all their reveals at once.
        first = false;
        if (!w.cutter->Cut(until))
            return false;
        w.strips = w.cutter->TakeStrips();
        w.reveals = w.cutter->TakeReveals();
        w.cutter.reset();
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
    if (!w.boxes) {
        first = false;
        w.boxes = std::make_unique<RevealBoxes>(w.reveals);
    }
    while (w.nextStrip < w.strips.size()) {
        if (late())
            return false;
        w.AddStrip(w.strips[w.nextStrip++]);
    }
    while (w.nextReveal < w.reveals.size()) {
        if (late())
            return false;
        w.AddReveal(w.reveals[w.nextReveal++]);
    }
    return true;
}

bool TWallMeshBuild::Whole() const
{
    return work_ && !work_->cutter && work_->boxes && work_->nextStrip == work_->strips.size() &&
           work_->nextReveal == work_->reveals.size();
}

TObject3D* TWallMeshBuild::Take()
{
    if (!Whole())
        return nullptr;
    std::unique_ptr<Work> w = std::move(work_);
    TObject3D* obj = w->obj.release();
    obj->AlwaysVisible = w->split;
    w->seg->Built3DObject = obj;
    return obj;
}

TObject3D* BuildWalls3D(TWallSegment* seg, float planOffsetX, float planOffsetY, float planScale,
                        const float* lowerBandHeight, const float* decorBandHeight)
{
    TWallMeshBuild build(seg, planOffsetX, planOffsetY, planScale, lowerBandHeight, decorBandHeight);
    build.Step(std::chrono::steady_clock::time_point::max());
    return build.Take();
}

TObject3D* TWallSegment::BuildObject3D(float planOffsetX, float planOffsetY, float planScale,
                                       const float* lowerBandHeight, const float* decorBandHeight)
{
    BuildWalls3D(this, planOffsetX, planOffsetY, planScale, lowerBandHeight, decorBandHeight);
    return Built3DObject;
}

std::vector<double> TWallSegment::MeshInputs(float planOffsetX, float planOffsetY, float planScale) const
{
    std::vector<double> in;
    const int openings = Openings ? Openings->Count() : 0;
    in.reserve(40 + 6 * static_cast<std::size_t>(openings));
    for (const Point3* p : {&StartPoint, &EndPoint, &CornerAtStart, &CornerAtEnd})
        in.insert(in.end(), {p->x, p->y, p->z, static_cast<double>(p->edge)});
    in.insert(in.end(), {static_cast<double>(CornerAtStartSet), static_cast<double>(CornerAtEndSet), Thickness,
                         Height, LowerBandHeight, DecorBandHeight, BandTileAngles[0], BandTileAngles[1],
                         BandTileAngles[2], static_cast<double>(SplitFlag), static_cast<double>(GroupId),
                         planOffsetX, planOffsetY, planScale, static_cast<double>(openings)});
    for (int i = 0; i < openings; ++i) {
        const TWallOpening* e = Openings->GetAt(static_cast<unsigned>(i));
        in.insert(in.end(), {e->x, e->y, e->width, e->depth, e->height, e->elevation});
    }
    return in;
}
