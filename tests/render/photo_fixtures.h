#pragma once
// Small photo scenes for the engine tests: quads and boxes as scene objects,
// lights and settings as the front end fills them (at test sizes), and pixel
// statistics of what was drawn.
#include "render/PhotoScene.h"
#include "render/PhotoSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace photo_test {

inline std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

inline void GrowBox(ObiektSceny& o, const PunktF& p) {
    o.minX = std::min(o.minX, double(p.x));
    o.maxX = std::max(o.maxX, double(p.x));
    o.minY = std::min(o.minY, double(p.y));
    o.maxY = std::max(o.maxY, double(p.y));
    o.minZ = std::min(o.minZ, double(p.z));
    o.maxZ = std::max(o.maxZ, double(p.z));
}

inline ObiektSceny EmptyObject(const std::string& name, std::uint32_t colour) {
    ObiektSceny o;
    o.objectName = name;
    o.colour = colour;
    o.alpha = 255;
    o.minX = o.minY = o.minZ = 1e11;
    o.maxX = o.maxY = o.maxZ = -1e11;
    return o;
}

// A face with corners a, b, c, d; its normal from the first three (counter-
// clockwise seen from the side it faces).
inline void AddFace(ObiektSceny& o, PunktF a, PunktF b, PunktF c, PunktF d) {
    MFace f;
    f.corners[0] = a;
    f.corners[1] = b;
    f.corners[2] = c;
    f.corners[3] = d;
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    PunktF n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len > 0) n = {n.x / len, n.y / len, n.z / len};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        f.normals[i] = n;
        f.texCoords[i][0] = uv[i][0];
        f.texCoords[i][1] = uv[i][1];
        GrowBox(o, f.corners[i]);
    }
    o.faces.push_back(f);
}

inline ObiektSceny Quad(const std::string& name, std::uint32_t colour, PunktF a, PunktF b, PunktF c, PunktF d) {
    ObiektSceny o = EmptyObject(name, colour);
    AddFace(o, a, b, c, d);
    return o;
}

// An axis-aligned box with outward faces.
inline ObiektSceny Box(const std::string& name, std::uint32_t colour, PunktF lo, PunktF hi) {
    ObiektSceny o = EmptyObject(name, colour);
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    AddFace(o, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // top
    AddFace(o, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0});  // bottom
    AddFace(o, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // -y
    AddFace(o, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});  // +y
    AddFace(o, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});  // -x
    AddFace(o, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
    return o;
}

inline ObiektySceny& NewScene() {
    photoScene = std::make_unique<ObiektySceny>();
    return *photoScene;
}

// A light as the front end makes one from a light point: a spot of 90 degrees.
inline void SpotLight(int index, float x, float y, float z, float dx, float dy, float dz) {
    swiatlo& l = photoSettings.lights[index];
    l = swiatlo{};
    l.position[0] = x;
    l.position[1] = y;
    l.position[2] = z;
    l.position[3] = 1.0f;
    l.direction[0] = dx;
    l.direction[1] = dy;
    l.direction[2] = dz;
    l.nearPlane = 0.05f;
    l.farPlane = 2.665f;
    l.brightness = 0.164f;
    l.attenuation = 0.724;
    l.angle = 90.0f;
    l.colour[0] = 1.0f;
    l.colour[1] = 1.0f;
    l.colour[2] = 0.95f;
    l.on = l.active = l.phong = l.directed = l.shadowDirty = 1;
}

// Scene-wide settings as the front end sets them, with small targets.
inline void PhotoDefaults(int targetSize = 256, int shadowMapSize = 256) {
    for (swiatlo& l : photoSettings.lights) l = swiatlo{};
    photoSettings.lightCount = 0;
    photoSettings.shadowMapSize = shadowMapSize;
    photoSettings.reflections = 1;
    photoSettings.enabled = 1;
    photoSettings.quality = 4;
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    std::copy(ambient, ambient + 4, photoSettings.ambient);
    photoSettings.backgroundColour = Rgb(255, 255, 255);
    photoSettings.brightness = 0.5f;
    photoSettings.renderTargetSize = targetSize;
}

inline void Camera(double ex, double ey, double ez, double tx, double ty, double tz, double aspect) {
    const double eye[3] = {ex, ey, ez}, target[3] = {tx, ty, tz}, up[3] = {0, 0, 1};
    SetPhotoCamera(photoSettings, eye, target, up, 60.0, aspect, 0.05, 50.0);
}

struct Pixel {
    double x, y;  // framebuffer pixels, origin bottom-left
};

// Where the photo camera puts a world point on a width x height picture.
inline Pixel Project(float x, float y, float z, int width, int height) {
    const double* m = photoSettings.cameraModelview;
    const double* p = photoSettings.cameraProjection;
    double e[4], c[4];
    for (int r = 0; r < 4; ++r) e[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    for (int r = 0; r < 4; ++r) c[r] = p[r] * e[0] + p[4 + r] * e[1] + p[8 + r] * e[2] + p[12 + r] * e[3];
    return {(c[0] / c[3] + 1.0) * 0.5 * width, (c[1] / c[3] + 1.0) * 0.5 * height};
}

struct Mean {
    double r = 0, g = 0, b = 0;
    double brightness() const { return (r + g + b) / 3.0; }
};

// Mean colour of the (2 radius + 1)^2 pixels around a point of an RGBA picture
// (bottom row first).
inline Mean RegionMean(const std::vector<std::uint8_t>& rgba, int width, int height, Pixel at, int radius = 2) {
    Mean m;
    int count = 0;
    const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            m.r += p[0];
            m.g += p[1];
            m.b += p[2];
            ++count;
        }
    if (count) {
        m.r /= count;
        m.g /= count;
        m.b /= count;
    }
    return m;
}

}  // namespace photo_test
