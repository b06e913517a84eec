/*
 * Plain arithmetic for lights: the functions stand alone, keep no state between calls, and write
 * into the caller's buffers or return a value.
 */
#include "render/engine/LightFormulas.h"

#include "render/PhotoSettings.h"
#include "render/engine/Funkcjepomocnicze.h"

#include <algorithm>
#include <cmath>

void FillLightMask(std::uint8_t* mask, float angle, float brightness) {
    const int n = kLightMaskSize;
    if (angle > 0.0f) {
        const float exponent = 1.0f / 0.8f;
        for (int m = 0; m < n; ++m) {
            for (int c = 0; c < n; ++c) {
                // Dividing by 129 rather than 127.5 keeps r just under 1 at the middle of a side:
                // c = 0, m = 127 gives r = 0.988, and 255 x 0.0116^1.25 = 0.97 is cut to 0.
                const float x = (static_cast<float>(c) - 127.5f) / 129.0f;
                const float y = (static_cast<float>(m) - 127.5f) / 129.0f;
                const float r = std::sqrt(x * x + y * y);
                std::uint8_t value = 0;
                if (r < 1.0f) {
                    const float v = std::clamp(std::pow(1.0f - r, exponent), 0.0f, 1.0f);
                    value = static_cast<std::uint8_t>(255.0f * v);
                }
                mask[m * n + c] = value;
            }
        }
        return;
    }
    const float b = std::clamp(brightness, 0.0f, 1.0f);
    const std::uint8_t inside = static_cast<std::uint8_t>(255.0f * b);
    for (int m = 0; m < n; ++m) {
        const bool edgeRow = m < 2 || m >= n - 2;
        for (int c = 0; c < n; ++c) {
            const bool edge = edgeRow || c < 2 || c >= n - 2;
            mask[m * n + c] = edge ? 0 : inside;
        }
    }
}

void CubeDepthsToDistances(float* values, std::size_t count, float nearPlane, float farPlane) {
    const float a = nearPlane * farPlane / (nearPlane - farPlane);
    const float b = farPlane / (farPlane - nearPlane);
    // With near 1 and far 5, a = -1.25 and b = 1.25: depth 0 gives 1, 0.5 gives 1.67, 1 gives 5.
    // The planes must differ.
    for (std::size_t i = 0; i < count; ++i) values[i] = a / (values[i] - b);
}

float AttenuationUniform(double attenuation) { return static_cast<float>(1.0 / (attenuation + 0.01) - 0.99); }

void ShadowTextureMatrix(const swiatlo& light, int mapSize, double out[16]) {
    // For 1024 texels k = 0.498, so clip -1..1 lands on 0.002..0.998. Depth keeps the full 0..1.
    const double k = 0.5 - 2.0 / static_cast<double>(mapSize > 0 ? mapSize : 1);
    const double bias[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};
    double projectionView[16];
    MultiplyGLMatrices(projectionView, light.projectionMatrix, light.viewMatrix);
    MultiplyGLMatrices(out, bias, projectionView);
}
