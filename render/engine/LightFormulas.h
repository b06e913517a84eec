#pragma once
// The numbers of the light passes that need no GL: the light masks, the cube
// depth maps' distance conversion, the attenuation uniform and the shadow
// texture matrix.

#include <cstddef>
#include <cstdint>

struct swiatlo;

inline constexpr int kLightMaskSize = 256;

// Fills the 256 x 256 light mask of a directed light, byte m * 256 + c for row
// m and column c. A spot (angle > 0) falls off radially to 0 at the circle
// inscribed in the square; a sun (angle <= 0) is 255 x brightness everywhere
// but in its two outer rows and columns.
void FillLightMask(std::uint8_t* mask, float angle, float brightness);

// Window depths (0 at near, 1 at far) of a cube face turned into distances
// along the face axis from the light, in place.
void CubeDepthsToDistances(float* values, std::size_t count, float nearPlane, float farPlane);

// "u_tlumienie" of a light: 1 / (attenuation + 0.01) - 0.99.
float AttenuationUniform(double attenuation);

// The texture matrix that takes a world point to the light's depth texture:
// bias x projection x view, the bias keeping lookups two texels inside the
// border of a map of mapSize texels.
void ShadowTextureMatrix(const swiatlo& light, int mapSize, double out[16]);
