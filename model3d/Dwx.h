#pragma once
// DWX model files: magic "DWX" (or "dwx"), a version byte 200..204, plain or
// gzip-compressed. The reader lives in TObject3D (LoadFromFile, ParseDwx,
// ParseDwx203); the writer is KlasaDwx (model3d/KlasaDwx.h), always version 203.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "model3d/Object3D.h"

// Largest model file accepted, compressed files counted after unpacking.
inline constexpr std::size_t kMaxDwxBytes = 100'000'000;
// Most faces a model may draw. A face whose corners all lie on one line
// (repeated corners included) draws nothing and is dropped where the file is
// read, uncounted; the byte limit alone lets a small download hold some
// eight million faces that do draw, each some 70 bytes once read and more
// again in every placed copy. Fittings and furniture drawn for a room are
// far below this: the largest model the program's own tools write or read
// is the million-face sheet of the load benchmark, half the limit.
inline constexpr std::size_t kMaxDwxFaces = 2'000'000;

// Sizes of the fixed parts of the layout.
inline constexpr std::size_t kDwxNameSize = 32;
inline constexpr std::size_t kDwxMeshReservedSize = 25;
inline constexpr std::size_t kDwxLineSize = 48;
inline constexpr std::size_t kDwxArcSize = 72;

// The content of a model file that has to be read from memory: a compressed
// file, or a plain one whose version byte is outside 200..204. Nothing (and
// error None) for a plain file of those versions, which is read as it is.
// Errors: FileMissing, OpenFailed, UnpackFailed, TooLarge.
std::optional<std::vector<std::uint8_t>> UnpackDwxFile(const std::filesystem::path& fileName,
                                                       DwxError* error = nullptr);

// Whether a face of a model file draws anything: false when its four corners
// (the file's 16-bit coordinates, exact) lie on one line or in one point.
bool DwxFaceDrawable(const std::int32_t (&corners)[4][3]);

// true when the file exists, can be opened and is not empty.
bool DwxFileExistsNotEmpty(const std::filesystem::path& fileName);

// Circle centres are stored in the frame of the circle's direction (an arbitrary
// axis frame); this gives the point in model coordinates. n is normalised in place.
void ExtrusionToWorld(const double p[3], double n[3], double out[3]);
void VectorCross(const double a[3], const double b[3], double out[3]);
// v / length, or (0, 0, 1) when shorter than 0.0001.
void VectorNormalize(double v[3]);
// Dot product after normalising both in place.
double VectorNormalizedDot(double a[3], double b[3]);
