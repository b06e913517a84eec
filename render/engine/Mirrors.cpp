// Mirror records from the scene objects, and which mirrors are seen where.
#include "render/engine/GLSLRenderer.h"

#include "geometry/Linie.h"
#include "render/PhotoScene.h"
#include "render/engine/Funkcjepomocnicze.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void makeMirrorTexture(GLuint& name, int side) {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GL's default minifying filter needs mipmaps; without them the texture would be incomplete
    // and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

// Rebuilds the mirror list from the scene: textures of the old records go to a spare pool, the
// surfaces are collected, and then each mirror takes two textures. Indices and pointers into the
// old list are void afterwards.
void GLSLRenderer::PrepareMirrors() {
    // Both buffers are remade together when the target size changes, or when the first one is
    // absent or was not created.
    if (FBuffer::IsSupported() &&
        (!mirrorFrameBuffer || mirrorFrameBuffer->size != renderTargetSize || !mirrorFrameBuffer->Created())) {
        mirrorFrameBuffer = std::make_unique<FBuffer>(renderTargetSize);
        mirrorFrameBuffer2 = std::make_unique<FBuffer>(renderTargetSize);
        // A buffer that the driver refuses stays uncreated; its mirrors get no picture.
        mirrorFrameBuffer->Create();
        mirrorFrameBuffer2->Create();
    }
    // Render-to-texture binding of off-screen targets is not offered, so every
    // mirror has textures of its own; the last set-up's are taken again.
    std::vector<GLuint> spare;
    for (Lustra& m : mirrors)
        for (GLuint* name : {&m.texture, &m.innerTexture})
            if (*name) {
                // The name moves to the spare list and is zeroed in the record, so each texture
                // has one owner when the records are cleared.
                spare.push_back(*name);
                *name = 0;
            }
    // Spares are useful only at the size they were made for: at an unchanged size both lists are
    // joined, otherwise both are given up.
    if (spareMirrorSide_ == renderTargetSize) {
        spare.insert(spare.end(), spareMirrorTextures_.begin(), spareMirrorTextures_.end());
        spareMirrorTextures_ = std::move(spare);
    } else {
        deleteMirrorTextures();
        if (!spare.empty()) glDeleteTextures(static_cast<GLsizei>(spare.size()), spare.data());
    }
    // Set before any mirror takes a texture, because takeMirrorTexture compares the pool's side
    // with the one asked for.
    spareMirrorSide_ = renderTargetSize;
    mirrors.clear();
    mirrorCount = 0;

    const auto& objects = PhotoSceneObjects();
    const int surfaces = CountMirrorSurfaces(objects);
    // With no mirror surfaces the textures stay in the pool for a later set-up.
    if (surfaces == 0) return;
    mirrors.reserve(static_cast<std::size_t>(surfaces) + 2);

    for (std::size_t k = 0; k < objects.size(); ++k) {
        const ObiektSceny& o = objects[k];
        if (o.hidden || o.reflect == 0) continue;
        const int index = static_cast<int>(k);
        if (o.mirror == 1) {
            // The plane holds where -z + maxZ = 0, so a top at 0.9 has offset 0.9. The normal
            // points down, into the object: in these records a mirror is seen from the side its
            // normal points away from.
            const double top[4] = {0.0, 0.0, -1.0, o.maxZ};
            AddMirrorSurface(top, index);
        }
        if (o.mirrorTarget == 1) {
            double plane[4];
            // An object whose faces give no plane adds nothing.
            if (dominantPlane(o, plane)) {
                AddMirrorSurface(plane, index);
                // Negating all four numbers gives the same plane with the opposite normal. The
                // glass thus becomes two mirrors, one for each side it can be seen from.
                const double back[4] = {-plane[0], -plane[1], -plane[2], -plane[3]};
                AddMirrorSurface(back, index);
            }
        }
    }

    // Textures are given out only once the list is complete, so surfaces merged into one mirror
    // share one pair.
    for (Lustra& m : mirrors) {
        takeMirrorTexture(m.texture, renderTargetSize);
        takeMirrorTexture(m.innerTexture, renderTargetSize);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Takes a spare texture if it can be cleared through the frame buffer, otherwise makes a new one.
void GLSLRenderer::takeMirrorTexture(GLuint& name, int side) {
    if (!spareMirrorTextures_.empty() && spareMirrorSide_ == side && mirrorFrameBuffer &&
        mirrorFrameBuffer->size == side) {
        const GLuint texture = spareMirrorTextures_.back();
        // The name leaves the pool only after the buffer accepts it; on refusal the spare stays
        // there and a new texture is made below.
        if (mirrorFrameBuffer->BeginRenderToTexture(texture)) {
            spareMirrorTextures_.pop_back();
            // Cleared to what a new texture holds: a picture no pass draws
            // into shows the same as in the first photo.
            GLfloat clearColour[4];
            GLboolean mask[4];
            // glClear obeys the scissor, the colour mask and the clear colour. All three are
            // saved, opened up to reach the whole texture, and put back for the caller.
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
            glColorMask(mask[0], mask[1], mask[2], mask[3]);
            if (scissor) glEnable(GL_SCISSOR_TEST);
            mirrorFrameBuffer->EndRenderToTexture();
            name = texture;
            return;
        }
    }
    makeMirrorTexture(name, side);
}

// Groups the faces by plane, adds up the areas and picks the largest group; of two groups close in
// size the distance to the eye decides. The result therefore depends on eyePosition, which must be
// set before PrepareMirrors. Returns false, leaving `chosen` untouched, if no face gives a plane.
bool GLSLRenderer::dominantPlane(const ObiektSceny& o, double chosen[4]) const {
    struct Candidate {
        double plane[4];
        double area;
    };
    std::vector<Candidate> planes;
    for (const MFace& face : o.faces) {
        double p[4];
        PlaneFromFace(face, p);
        // An all-zero plane marks a face that has none and cannot be grouped.
        if (p[0] == 0.0 && p[1] == 0.0 && p[2] == 0.0 && p[3] == 0.0) continue;
        // Only the first three corners count, which is half the area of a parallelogram. The areas
        // serve just for comparison between planes.
        const float triangle[9] = {face.corners[0].x, face.corners[0].y, face.corners[0].z,
                                   face.corners[1].x, face.corners[1].y, face.corners[1].z,
                                   face.corners[2].x, face.corners[2].y, face.corners[2].z};
        const double area = TriangleArea(triangle);
        auto same = std::find_if(planes.begin(), planes.end(),
                                 [&](const Candidate& c) { return ArePlanesEqual(p, c.plane); });
        if (same != planes.end()) {
            same->area += area;
        } else {
            planes.push_back({{p[0], p[1], p[2], p[3]}, area});
            RenderTrace("pola j %d  %f", static_cast<int>(planes.size()) - 1, area);
        }
    }
    if (planes.empty()) return false;

    auto largest = [&](int skip) {
        int best = -1;
        // Starting below zero lets a plane of area 0 still be chosen; on a tie the earlier plane
        // stays.
        double bestArea = -1.0;
        for (int j = 0; j < static_cast<int>(planes.size()); ++j)
            if (j != skip && planes[j].area > bestArea) {
                best = j;
                bestArea = planes[j].area;
            }
        return best;
    };
    int best = largest(-1);
    // The area test keeps the division below from being by zero. Since no area is negative, two
    // planes or more mean that `second` is a valid index.
    if (planes.size() >= 2 && planes[best].area != 0.0) {
        const int second = largest(best);
        // Areas 10 and 6 give 0.4, so the second plane wins if it is nearer the eye; 10 and 4 give
        // 0.6 and the larger stays whatever the distance.
        const double share = (planes[best].area - planes[second].area) / planes[best].area;
        const Punkt eye(eyePosition[0], eyePosition[1], eyePosition[2]);
        auto distance = [&](int j) {
            const double* q = planes[j].plane;
            return std::fabs(Plaszczyzna(q[0], q[1], q[2], q[3]).SignedDistance(eye));
        };
        // Two planes of nearly the same size: the one nearer the eye is the glass.
        if (share < 0.5 && distance(best) > distance(second)) best = second;
    }
    std::copy(planes[best].plane, planes[best].plane + 4, chosen);
    return true;
}

// Adds object k to the mirror that already lies in plane P, or starts a new mirror. Each call
// appends one object index and one quad list, so the two vectors stay in step: entry n of one
// belongs to entry n of the other, even if no face matches and the list is empty.
void GLSLRenderer::AddMirrorSurface(const double P[4], int k) {
    const auto& objects = PhotoSceneObjects();
    if (k < 0 || k >= static_cast<int>(objects.size())) return;
    const ObiektSceny& object = objects[static_cast<std::size_t>(k)];
    // An exact comparison is enough, as PrepareMirrors passes these very literals for a top
    // surface.
    const bool horizontal = P[0] == 0.0 && P[1] == 0.0 && P[2] == -1.0;

    Lustra* m = nullptr;
    double level = 0.0;
    for (int i = 0; i < mirrorCount; ++i) {
        Lustra& candidate = mirrors[static_cast<std::size_t>(i)];
        const bool sameDirection =
            horizontal ? ArePlanesEqual(P, candidate.plane) : AreVectorsParallel(P, candidate.plane);
        // Opposite normals with the same offset are two planes mirrored through
        // the origin (or the two sides of one glass there): not one mirror.
        const bool sameFacing = P[0] * candidate.plane[0] + P[1] * candidate.plane[1] + P[2] * candidate.plane[2] > 0.0;
        if (sameDirection && sameFacing && std::fabs(P[3] - candidate.plane[3]) <= 0.001) {
            m = &candidate;
            level = candidate.reflect;
            break;
        }
    }
    if (!m) {
        mirrors.emplace_back();
        // Taken after the append, which may move the whole vector and void older pointers.
        m = &mirrors.back();
        mirrorCount = static_cast<std::int32_t>(mirrors.size());
    }
    // A mirror shared by several objects keeps the strongest reflection among them.
    level = std::max(level, static_cast<double>(object.reflect));
    m->objectIndices.push_back(k);
    m->quadLists.emplace_back();
    std::vector<MirrorQuad>& quads = m->quadLists.back();

    for (const MFace& face : object.faces) {
        double F[4];
        PlaneFromFace(face, F);
        if (F[0] == 0.0 && F[1] == 0.0 && F[2] == 0.0 && F[3] == 0.0) continue;
        if (!AreVectorsParallel(F, P)) continue;
        bool keep;
        if (horizontal) {
            keep = std::fabs(P[3] - face.corners[0].z) < 0.01;
        } else {
            // The products do not change when all four numbers of a plane change sign, so a face
            // wound the other way still matches: (1, 0, 0, -2) and (-1, 0, 0, 2) both give -2 for
            // x.
            keep = std::fabs(F[0] * F[3] - P[0] * P[3]) < 0.2 && std::fabs(F[1] * F[3] - P[1] * P[3]) < 0.2 &&
                   std::fabs(F[2] * F[3] - P[2] * P[3]) < 0.2;
        }
        if (!keep) continue;
        const bool sameWay = F[0] * P[0] + F[1] * P[1] + F[2] * P[2] > 0.0;
        MirrorQuad quad;
        for (int c = 0; c < 4; ++c) {
            // Faces turned against P are read backwards, so all quads of a mirror wind the same
            // way relative to its normal.
            const PunktF& corner = face.corners[sameWay ? c : 3 - c];
            quad.x[c] = corner.x;
            quad.y[c] = corner.y;
            quad.z[c] = corner.z;
        }
        quads.push_back(quad);
    }
    std::copy(P, P + 4, m->plane);
    m->reflect = level;
}

// Uses the modelview and projection matrices current in GL, so the view in question must be loaded
// before the call. For each mirror it sets `hidden` and a screen rectangle in device coordinates,
// -1 to 1, stored as left, bottom, right, top.
void GLSLRenderer::UpdateMirrorScreenRects(const double R[4]) {
    double mv[16], pr[16], combined[16];
    double inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    MultiplyGLMatrices(combined, pr, mv);
    InvertMatrix4x4(inverse, combined);
    // Swaps the middle two numbers: a rectangle stored like screenRect becomes min and max pairs,
    // the layout `box` also has.
    const double region[4] = {R[0], R[2], R[1], R[3]};

    const double inf = std::numeric_limits<double>::infinity();
    for (int e = 0; e < mirrorCount; ++e) {
        Lustra& m = mirrors[static_cast<std::size_t>(e)];
        // Empty ranges: the first corner replaces both ends. The box is in world coordinates and
        // takes in corners of quads turned away too, while x0..y1 below takes only facing ones.
        double box[6] = {inf, -inf, inf, -inf, inf, -inf};
        double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
        bool behindEye = false;
        bool visible = false;
        for (const std::vector<MirrorQuad>& quads : m.quadLists) {
            for (const MirrorQuad& q : quads) {
                double eye[4][3];
                bool facing = false;
                for (int c = 0; c < 4; ++c) {
                    const double p[3] = {q.x[c], q.y[c], q.z[c]};
                    box[0] = std::min(box[0], p[0]);
                    box[1] = std::max(box[1], p[0]);
                    box[2] = std::min(box[2], p[1]);
                    box[3] = std::max(box[3], p[1]);
                    box[4] = std::min(box[4], p[2]);
                    box[5] = std::max(box[5], p[2]);
                    // Corner plus normal. Transforming both points and subtracting cancels the
                    // translation and leaves the normal in eye space.
                    const double tip[3] = {p[0] + m.plane[0], p[1] + m.plane[1], p[2] + m.plane[2]};
                    double t[3];
                    for (int r = 0; r < 3; ++r) {
                        eye[c][r] = mv[r] * p[0] + mv[4 + r] * p[1] + mv[8 + r] * p[2] + mv[12 + r];
                        t[r] = mv[r] * tip[0] + mv[4 + r] * tip[1] + mv[8 + r] * tip[2] + mv[12 + r];
                    }
                    const double normal[3] = {t[0] - eye[c][0], t[1] - eye[c][1], t[2] - eye[c][2]};
                    // The eye is the origin here, so eye[c] runs from the eye to the corner. A
                    // positive product means the normal points away from the viewer, which is the
                    // side a mirror is seen from.
                    if (normal[0] * eye[c][0] + normal[1] * eye[c][1] + normal[2] * eye[c][2] > 0.0) facing = true;
                }
                if (!facing) {
                    visible = false;
                    continue;
                }
                for (int c = 0; c < 4; ++c) {
                    const double* v = eye[c];
                    // This is the clip-space w; zero or less puts the corner level with the eye or
                    // behind it, where dividing gives no usable screen position.
                    const double w = pr[3] * v[0] + pr[7] * v[1] + pr[11] * v[2] + pr[15];
                    if (w <= 0.0) behindEye = true;
                    // A large factor stands in for 1 / 0. Such a corner also sets behindEye, so
                    // its coordinates are replaced below.
                    const double k = w == 0.0 ? 1000000.0 : 1.0 / w;
                    const double x = (pr[0] * v[0] + pr[4] * v[1] + pr[8] * v[2] + pr[12]) * k;
                    const double y = (pr[1] * v[0] + pr[5] * v[1] + pr[9] * v[2] + pr[13]) * k;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
                visible = ProjectBoxToScreen(mv, pr, inverse, box, region);
            }
        }
        m.hidden = visible ? 0 : 1;
        if (behindEye) {
            // A face reaching behind the eye does not project to a bounded
            // rectangle: it may cover any part of the screen.
            x0 = y0 = -1.0;
            x1 = y1 = 1.0;
        }
        if (x0 > x1) x0 = x1 = y0 = y1 = 0.0;  // no face seen: an empty rectangle
        // Clipped to the screen: x from -1.4 to 0.3 becomes -1 to 0.3. A rectangle wholly outside
        // ends with its minimum above its maximum: 1.2 to 1.5 becomes 1.2 to 1.
        m.screenRect[0] = std::max(x0, -1.0);
        m.screenRect[1] = std::max(y0, -1.0);
        m.screenRect[2] = std::min(x1, 1.0);
        m.screenRect[3] = std::min(y1, 1.0);
    }
}
