#pragma once
// KlasaDwx: a DWX model held in memory while it is built, and its writer. The
// cupboard designer fills it mesh by mesh from its scene's faces; the builder
// turns the faces into the export orientation, welds each mesh's corners into
// an indexed vertex list, works out the quantisation scale, the bounds and the
// base point, and writes a version-203 file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model3d/Object3D.h"

struct CpunktF {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr bool operator==(const CpunktF&, const CpunktF&) = default;
};

struct CfaceF {
    CpunktF Corners[4];
    std::uint8_t EdgeFlags = 0;                   // the source face's edge mask
    std::int32_t VertexIndices[4] = {0, 0, 0, 0};  // filled by BuildDwxPart
};

// Exact lexicographic order of x, then y, then z (NaN after every number).
struct PunktVSort {
    bool operator()(const CpunktF& a, const CpunktF& b) const;
};

// One rotation of the placement: axis 0 = X, 1 = Y, 2 = Z (others: none);
// degrees, counter-clockwise about the axis.
struct CRotateAxis {
    std::int32_t Axis = 0;
    double Angle = 0.0;
};

struct CLine {
    double Values[6] = {};
};
struct CPolyPoint {
    double Point[3] = {};
    std::uint8_t Extra[8] = {};
};
struct CPoly {
    std::uint8_t Flag = 0;
    double Values[3] = {};
    std::vector<CPolyPoint> Points;
};
struct CArc {
    double Values[9] = {};
};
static_assert(sizeof(CLine) == 48 && sizeof(CArc) == 72 && sizeof(CPolyPoint) == 32);

enum DwxEntityKind { DwxCircles = 0, DwxLines = 1, DwxPolylines = 2, DwxArcs = 3 };

// The model's content as the writer emits it. Entry i of MeshNames, vcF, vcV
// and MeshColors all describe mesh i.
class DefinicjaObiektu {
public:
    DefinicjaObiektu() { Clear(); }
    ~DefinicjaObiektu() { Clear(); }

    // Bounds to (1e38, -1e38) so that the first corner sets them; all lists emptied.
    void Clear();

    float BoundsMin[3];
    float BoundsMax[3];
    std::vector<std::string> MeshNames;
    std::vector<std::string> GroupNames[4];  // by DwxEntityKind
    std::vector<std::vector<CfaceF>> vcF;    // faces per mesh
    std::vector<std::vector<CpunktF>> vcV;   // welded vertices per mesh
    std::vector<std::vector<CCircle>> Circles;
    std::vector<std::vector<CLine>> Lines;
    std::vector<std::vector<CPoly>> Polylines;
    std::vector<std::vector<CArc>> Arcs;
    std::vector<std::int32_t> MeshColors;     // 0x00BBGGRR (byte 3 not read)
    std::vector<std::int32_t> GroupValues[4];
    // Optional texture name per mesh; missing or empty entries are written as zeros.
    std::vector<std::string> MeshTextureNames;
};

class KlasaDwx {
public:
    KlasaDwx();
    ~KlasaDwx() = default;
    KlasaDwx(const KlasaDwx&) = delete;
    KlasaDwx& operator=(const KlasaDwx&) = delete;

    // placement := R(n-1) x ... x R(0): r0 turns a point first.
    void SetPlacementRotations(const std::vector<CRotateAxis>& rotations);
    void TransformPoint(CpunktF& p) const;
    void TransformQuad(CfaceF& face) const;
    // Welds mesh k's corners (exactly equal points only): appends its sorted
    // vertex list to vcV and fills its faces' vertex indices. Call once per mesh,
    // in mesh order. False for a mesh index out of range.
    bool BuildDwxPart(int meshIndex);
    // Largest and smallest single coordinate of all face corners.
    void GetCoordinateRange(double& largest, double& smallest) const;
    // Scale so that no coordinate within +-320000 mm quantises beyond +-32000.
    void ComputeDwxScale();
    // Widens the bounds to cover every face corner.
    void ComputeBounds();
    // Base point by mode 0..6 (mode 0 moves the given point by minus the bounds'
    // centre). Header values that do not fit 16 bits (beyond +-3276.7 mm) are
    // clamped to the nearest 16-bit value and false is returned.
    bool SetBasePoint(int mode, float* point);
    // Writes a version-203 file (to a temporary file beside it, then renamed, so
    // a failed write leaves an existing file as it was).
    DwxError WriteDwxFile(const std::filesystem::path& path) const;
    // The file's bytes, as WriteDwxFile writes them.
    DwxError EncodeDwx(std::vector<std::uint8_t>& out) const;

    std::int16_t HeaderValues[3] = {0, 0, 0};  // base point in tenths of a millimetre
    float Scale = 0.0f;                        // set by ComputeDwxScale
    float BasePoint[3] = {0.0f, 0.0f, 0.0f};
    double Placement[4][4];  // row-major, column vectors
    DefinicjaObiektu Definition;
};

// Sign of an integer: -1, 0 or 1.
int DwxSign(std::int32_t v);
// A coordinate as the writer stores it: c * scale, rounded half away from zero
// (values strictly between -1 and 1 give 0). False when it does not fit 16 bits.
bool QuantiseDwxCoordinate(float c, float scale, std::int16_t& out);
