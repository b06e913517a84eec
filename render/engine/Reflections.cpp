// The two reflection stages of a frame: cube-map reflections on shiny objects
// and the pictures in mirrors (one nested level deep).
#include "render/engine/GLSLRenderer.h"

#include "geometry/Profiler.h"
#include "render/PhotoScene.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/RenderSwitches.h"

#include <GL/glext.h>

#include <utility>
#include <vector>

namespace {

// Adds reflections to a picture already drawn, in two stages. For shiny objects, cube maps are
// allocated per object and later blended over them by their reflectivity. For mirrors,
// RenderTexturedReflections has RenderMirrorTexture draw the scene as seen through the glass, then
// projects that picture onto the mirror's quads. Drawing it calls Render, and inside it mirrors
// get pictures of their own, kept apart by swapping texture sets; renderSwitches.inMirror and
// currentMirror tell the levels apart. In a photo made in steps, mirrorSlices_ remembers the
// mirror and picture under way.
void texGen(bool on) {
    for (GLenum coord : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) {
        if (on)
            glEnable(coord);
        else
            glDisable(coord);
    }
}

// Acts on the active texture unit only and leaves the modelview stack current, which the callers
// count on.
void identityTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

// ---- cube-map reflections ----

void GLSLRenderer::CollectCubeTargets() {
    SwitchScope scope;
    // Only the count starts again: the slots and their texture names stay and are used anew, so
    // entries at or past cubeCount may be left from an earlier call.
    cubeCount = 0;
    const auto& objects = PhotoSceneObjects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObiektSceny& o = objects[i];
        if (o.hidden || o.reflect == 0 || o.mirror != 0 || o.mirrorTarget != 0) continue;
        if (static_cast<std::size_t>(cubeCount) >= cubes.size()) cubes.push_back(Cubes{});
        Cubes& target = cubes[static_cast<std::size_t>(cubeCount)];
        // An index into the scene's list, so the targets must be collected again whenever that
        // list changes order or length.
        target.objectIndex = static_cast<std::int32_t>(i);
        GetObjectBoxCentre(static_cast<int>(i), target.x, target.y, target.z);
        if (!target.texture) glGenTextures(1, &target.texture);
        glBindTexture(GL_TEXTURE_CUBE_MAP, target.texture);
        // Only level 0 is allocated below. GL's default minifying filter expects mipmaps and would
        // leave the texture incomplete.
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        // The null pointer reserves storage without filling it, so the faces hold nothing defined
        // until they are drawn. All six need the same size and format for the cube map to be
        // complete.
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, cubeMapSize, cubeMapSize, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        ++cubeCount;
    }
}

// A bad index leaves x, y and z as they were. The centre is half the extent added to the minimum:
// 2 to 6 gives 4 * 0.5 + 2 = 4.
void GLSLRenderer::GetObjectBoxCentre(int index, float& x, float& y, float& z) const {
    const auto& objects = PhotoSceneObjects();
    if (index < 0 || index >= static_cast<int>(objects.size())) return;
    const ObiektSceny& o = objects[static_cast<std::size_t>(index)];
    x = static_cast<float>((o.maxX - o.minX) * 0.5 + o.minX);
    y = static_cast<float>((o.maxY - o.minY) * 0.5 + o.minY);
    z = static_cast<float>((o.maxZ - o.minZ) * 0.5 + o.minZ);
}

void GLSLRenderer::RenderCubeReflections() { DrawCubeReflections(renderSwitches.excludedObject); }

// Draws each shiny object twice over its finished image, first its reflectivity as alpha, then the
// reflection itself. The objects must already be in the picture, since this adds no depth and
// blends with what is there.
void GLSLRenderer::DrawCubeReflections(int excluded) {
    const auto& objects = PhotoSceneObjects();
    for (int k = 0; k < cubeCount; ++k) {
        const Cubes& target = cubes[static_cast<std::size_t>(k)];
        const int o = target.objectIndex;
        if (o == excluded || o < 0 || o >= static_cast<int>(objects.size())) continue;
        if (renderSwitches.skipMask && renderSwitches.skipMask[o]) continue;
        const ObiektSceny& object = objects[static_cast<std::size_t>(o)];

        // The pop brings back enables, bindings, texture environment and coordinate generation. It
        // does not cover the texture matrix, colour mask, depth mask, blend function or offset
        // values.
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
        glDisable(GL_TEXTURE_2D);
        for (GLenum coord : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) glEnable(coord);
        glDisable(GL_LIGHTING);
        // The same surface is drawn again, so a negative offset pulls it towards the viewer to
        // pass the depth test; the second draw below is pulled further still.
        glPolygonOffset(-0.25f, -0.5f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_FALSE);
        glEnable(GL_COLOR_MATERIAL);

        glBindTexture(GL_TEXTURE_CUBE_MAP, target.texture);
        // GL_DECAL keeps the fragment's own alpha, which is the reflectivity set below, and the
        // blend weighs by it: reflect 51 gives 0.2 of the reflection and 0.8 of what was there.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);

        // Eye-space reflection vectors turned back into world directions.
        double modelview[16], rotation[16], inverse[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        // Directions have no position, so only the rotation part is inverted; the camera's
        // translation would shift the lookup. If the inversion fails, the texture matrix stays as
        // it was.
        CopyMatrixValues(rotation, modelview);
        ClearMatrixTranslation(rotation);
        if (InvertMatrix4x4(inverse, rotation)) {
            ClearMatrixTranslation(inverse);
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixd(inverse);
        }
        glMatrixMode(GL_MODELVIEW);

        // The object's reflectivity into the destination alpha...
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_CUBE_MAP);
        // Only alpha may be written here, or the black colour would paint over the object.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glColor4f(0.0f, 0.0f, 0.0f, static_cast<float>(object.reflect) / 255.0f);
        object.Draw();
        // ...then the reflection over what is there, by that much.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glPolygonOffset(-0.5f, -1.0f);
        glEnable(GL_TEXTURE_CUBE_MAP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        object.Draw();

        // Done by hand because the attribute pop leaves matrices alone; the rotation would
        // otherwise skew the next textured draw.
        identityTextureMatrix();
        glPopAttrib();
    }
}

// ---- mirror pictures ----

void GLSLRenderer::RenderTexturedReflections(float from, float to) {
    // Kept from entry because RenderMirrorTexture works with other matrices. The picture is drawn
    // with this same projection, so SetupScreenTexGen can use the pair to find each glass point in
    // it.
    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    // Inside a mirror this is skipped: RenderMirrorTexture has already worked out the rectangles
    // against the outer mirror's own area of the screen.
    if (!renderSwitches.inMirror) {
        static const double wholeScreen[4] = {-1.0, -1.0, 1.0, 1.0};
        profiler.Start();
        UpdateMirrorScreenRects(wholeScreen);
        profiler.Stop("initMirrors + znajdzLustraTylem");
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glDepthMask(GL_FALSE);

    const auto& objects = PhotoSceneObjects();
    const int n = mirrorCount;
    const float span = to - from;
    // In steps (PhotoSteps.cpp): the mirror under way alone, at this level.
    const bool sliced = mirrorSlices_.on && !renderSwitches.inMirror;
    profiler.Start();
    for (int e = sliced ? mirrorSlices_.mirror : 0; e < n; ++e) {
        // Each mirror gets an equal share of the progress range: with 94 to 100 and three mirrors,
        // mirror 1 runs from 96 to 98.
        const float start = from + static_cast<float>(e) / n * span;
        const float end = from + static_cast<float>(e + 1) / n * span;
        const Lustra& mirror = mirrors[static_cast<std::size_t>(e)];
        bool drawn = !mirror.hidden;
        const int current = renderSwitches.currentMirror;
        if (drawn && current >= 0 && current < n) {
            // The same glass seen from its other side inside its own picture.
            const double* p = mirrors[static_cast<std::size_t>(current)].plane;
            const double* q = mirror.plane;
            // Matches exactly negated planes only: (0, 0, 1, -2) and (0, 0, -1, 2) are two sides
            // of one glass.
            if (q[0] == -p[0] && q[1] == -p[1] && q[2] == -p[2] && q[3] == -p[3]) drawn = false;
        }
        // The full count stands for a whole picture. If a smaller value is there after the draw,
        // the picture is unfinished, and RunPieceFrom carries that index into `first` for the next
        // step.
        if (sliced) mirrorSlices_.next = objects.size();
        if (drawn) {
            // Whole and fenced in an earlier step: only laid on the glass.
            if (!(sliced && mirrorSlices_.pictureDrawn))
                RenderMirrorTexture(renderSwitches.currentMirror, e, start, end);
            // Its picture is not whole yet: the next step goes on with it.
            if (sliced && mirrorSlices_.next < objects.size()) break;
            // Laid on the glass, the picture is read where the driver has
            // drawn it: in a later step once it has.
            if (sliced) {
                // Fenced once, when the picture becomes whole. Later steps find pictureDrawn set,
                // skip the drawing and only ask whether the driver is done.
                if (!mirrorSlices_.pictureDrawn) FenceDriver();
                mirrorSlices_.pictureDrawn = true;
                if (!DriverDone(mirrorSlices_.until)) break;
                mirrorSlices_.pictureDrawn = false;
            }
            // RenderMirrorTexture leaves its own culling behind, so it is set again for each
            // mirror. A reflected view turns the winding round, hence front faces are culled
            // inside a mirror.
            glCullFace(renderSwitches.inMirror ? GL_FRONT : GL_BACK);
            const Lustra& m = mirrors[static_cast<std::size_t>(e)];
            for (std::size_t h = 0; h < m.objectIndices.size(); ++h) {
                const int index = m.objectIndices[h];
                if (index < 0 || index >= static_cast<int>(objects.size())) continue;
                const ObiektSceny& object = objects[static_cast<std::size_t>(index)];
                const float r = static_cast<float>(object.reflect) / 255.0f;
                const float b = static_cast<float>(object.mirrorBlur) / 255.0f;

                // The mirror's faces carry r in the destination alpha...
                ResetTextureUnits();
                glDisable(GL_BLEND);
                glDisable(GL_LIGHTING);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
                // The colour mask lets only r through; the first three values never reach the
                // picture.
                glColor4f(static_cast<float>(e + 1) / n, 1.0f, 1.0f, r);
                DrawMirrorQuads(e, static_cast<int>(h));
                // ...and the picture is laid over what is there by that much.
                glEnable(GL_BLEND);
                // Alpha is now protected, because every sample laid below reads the same r from
                // it.
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
                // With reflect 204, r is 0.8: the glass shows 0.8 of the mirror picture and 0.2 of
                // what was there. This relies on a target that stores alpha.
                glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
                glActiveTexture(GL_TEXTURE0);
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, m.texture);
                if (b == 0.0f) {
                    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                    SetupScreenTexGen(modelview, projection, 1, 1, 0, 0);
                    DrawMirrorQuads(e, static_cast<int>(h));
                } else {
                    // Five samples, the outer four shifted by 1 and 2 times s.
                    const float s = b * 2.0f / 512.0f;
                    // Five samples at 0.2 add up to one picture. Only the first dims what was
                    // there, by 1 - r; the other four are purely added, so r = 0.8 gives 5 * 0.16
                    // = 0.8 of the picture in all.
                    glColor4f(0.2f, 0.2f, 0.2f, 0.2f);
                    SetupScreenTexGen(modelview, projection, 1, 1, 0, 0);
                    DrawMirrorQuads(e, static_cast<int>(h));
                    glBlendFunc(GL_DST_ALPHA, GL_ONE);
                    // The four shifts sum to zero in both directions, so the blur spreads the
                    // picture without moving it.
                    const float shifts[4][2] = {{s, 2 * s}, {2 * s, -s}, {-s, -2 * s}, {-2 * s, s}};
                    for (const auto& shift : shifts) {
                        SetupScreenTexGen(modelview, projection, 1, 1, shift[0], shift[1]);
                        DrawMirrorQuads(e, static_cast<int>(h));
                    }
                    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
                    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
                }
            }
            texGen(false);
            identityTextureMatrix();
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        RenderProgress(true, static_cast<int>(end));
        // One mirror a step, hidden ones included. Setting `first` to 0 makes the next mirror's
        // picture start with a clear.
        if (sliced) {
            mirrorSlices_.mirror = e + 1;
            mirrorSlices_.first = 0;
            break;
        }
    }
    profiler.Stop("renderowanie luster");

    // The breaks for an unfinished picture jump over the clean-up in the loop, so the state is put
    // back here for every way out.
    texGen(false);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    identityTextureMatrix();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Sets up projective texturing: a vertex's world position goes through the given camera and comes
// out as its place in the screen picture, so the picture lands on the glass exactly where the eye
// sees it.
void GLSLRenderer::SetupScreenTexGen(const double modelview[16], const double projection[16], float sx, float sy,
                                     float tx, float ty) {
    // With the camera's modelview current the identity eye planes give the
    // world position of each vertex.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(modelview);
    static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    for (int i = 0; i < 4; ++i) {
        glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        // GL multiplies the plane by the inverse of the modelview current at this call, which is
        // why the camera is loaded first.
        glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
    }
    glPopMatrix();
    texGen(true);

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Matrix calls take effect last to first, so this shift comes after the projection. It is
    // scaled by q and stays constant after the division by q, wherever the point lies.
    glTranslatef(tx, ty, 0.0f);
    glScalef(sx, sy, 1.0f);
    // Turns the projected range -1..1 into texture range 0..1: -1 becomes 0, 0 becomes 0.5 and 1
    // becomes 1.
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(0.5f, 0.5f, 0.5f);
    glMultMatrixd(projection);
    glMultMatrixd(modelview);
    glMatrixMode(GL_MODELVIEW);
}

// `entry` counts along the mirror's objectIndices, and quadLists is read by the same position. The
// corners go out from 3 to 0, which reverses their stored winding; the culling set by the caller
// depends on it. A bad index draws nothing.
void GLSLRenderer::DrawMirrorQuads(int mirror, int entry) {
    if (mirror < 0 || mirror >= mirrorCount) return;
    const Lustra& m = mirrors[static_cast<std::size_t>(mirror)];
    if (entry < 0 || entry >= static_cast<int>(m.quadLists.size())) return;
    glBegin(GL_QUADS);
    for (const MirrorQuad& q : m.quadLists[static_cast<std::size_t>(entry)])
        for (int c = 3; c >= 0; --c) glVertex3f(q.x[c], q.y[c], q.z[c]);
    glEnd();
}

// Draws what mirror k shows into its texture. With outer below 0 the viewer is the camera;
// otherwise the call comes from within mirror outer's picture, which has to be suspended and taken
// up again. On both ways the caller's matrices are in place at the end.
void GLSLRenderer::RenderMirrorTexture(int outer, int k, float from, float to) {
    if (k < 0 || k >= mirrorCount) return;
    const int side = renderTargetSize;
    double modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);

    // Sends nested pictures to the second set of textures and the second buffer, so they cannot
    // overwrite the one being drawn. Calls must come in pairs: the second undoes the first.
    auto swapSets = [this] {
        for (Lustra& m : mirrors) std::swap(m.texture, m.innerTexture);
        std::swap(mirrorFrameBuffer, mirrorFrameBuffer2);
    };
    auto pictureUnitSetup = [] {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        identityTextureMatrix();
        texGen(false);
    };
    // glClear obeys the depth mask, and RenderTexturedReflections has turned it off, so it must be
    // on before the clear.
    auto clearPicture = [] {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    };

    if (outer < 0) {
        SwitchScope scope;
        renderSwitches.mirrorsOn = 0;
        // The nested test below changes what every mirror knows of the screen.
        struct Seen {
            std::uint8_t hidden;
            double rect[4];
        };
        std::vector<Seen> saved(static_cast<std::size_t>(mirrorCount));
        for (int i = 0; i < mirrorCount; ++i) {
            const Lustra& m = mirrors[static_cast<std::size_t>(i)];
            saved[static_cast<std::size_t>(i)] = {m.hidden, {m.screenRect[0], m.screenRect[1], m.screenRect[2], m.screenRect[3]}};
        }
        const Seen& mine = saved[static_cast<std::size_t>(k)];
        if (!mine.hidden && mirrorFrameBuffer &&
            mirrorFrameBuffer->BeginRenderToTexture(mirrors[static_cast<std::size_t>(k)].texture)) {
            glPushAttrib(GL_VIEWPORT_BIT);
            glViewport(0, 0, side, side);

            const double* plane = mirrors[static_cast<std::size_t>(k)].plane;
            glEnable(GL_CLIP_PLANE0);
            glCullFace(GL_FRONT);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixd(projection);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(modelview);
            // Cut the scene at the glass, then look through it.
            const double clip[4] = {plane[0], plane[1], plane[2], plane[3] - 0.0001};
            // GL fixes the plane by the modelview of this moment, so the call belongs after the
            // camera is loaded and before the mirror matrix. The 0.0001 taken off puts points on
            // the glass itself just outside the kept side.
            glClipPlane(GL_CLIP_PLANE0, clip);
            MultMirrorMatrix(plane);
            // Passes the saved copy of the rectangle, since the mirrors' own ones change during
            // this call.
            UpdateMirrorScreenRects(mine.rect);
            const bool sliced = mirrorSlices_.on && renderSwitches.currentMirror < 0;
            if (!sliced || mirrorSlices_.first == 0) {
                clearPicture();
            } else {
                // Going on with the picture drawn so far, in the state its clear leaves.
                glDepthMask(GL_TRUE);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            }

            swapSets();
            const double reflect = mirrors[static_cast<std::size_t>(k)].reflect;
            // Reflectivity decides how much work the picture gets: 255 draws nested mirrors as
            // well, 200 leaves them out, and 100 also goes without the lights.
            if (reflect > 250.0) {
                renderSwitches.mirrorsOn = 1;
            } else {
                renderSwitches.mirrorsOn = 0;
                if (reflect < 127.0) renderSwitches.lightsOn = 0;
            }
            renderSwitches.inMirror = 1;
            // RenderTexturedReflections, when reached from within Render, reads this as the outer
            // mirror.
            renderSwitches.currentMirror = k;
            pictureUnitSetup();

            mirrorSlices_.inner = sliced;
            // Render reports the second half of this mirror's range: for 94 to 96 it gets 95 to
            // 96.
            Render(from + 0.5f * (to - from), to);
            mirrorSlices_.inner = false;

            renderSwitches.currentMirror = -1;
            renderSwitches.inMirror = 0;
            // Must precede EndRenderToTexture, so that mirrorFrameBuffer is again the buffer begun
            // above.
            swapSets();
            glDisable(GL_CLIP_PLANE0);
            renderSwitches.mirrorsOn = 1;
            mirrorFrameBuffer->EndRenderToTexture();
            glPopAttrib();
        }
        for (int i = 0; i < mirrorCount; ++i) {
            Lustra& m = mirrors[static_cast<std::size_t>(i)];
            m.hidden = saved[static_cast<std::size_t>(i)].hidden;
            std::copy(saved[static_cast<std::size_t>(i)].rect, saved[static_cast<std::size_t>(i)].rect + 4, m.screenRect);
        }
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview);
        return;
    }

    // Inside the outer mirror's picture: its sets are swapped in, so mirror k's
    // texture is the inner one and the outer picture is in the outer's
    // innerTexture, rendered through mirrorFrameBuffer2.
    if (outer >= mirrorCount) return;
    // GL returns the plane in eye coordinates. That is why it is set again further down under an
    // identity modelview: any other matrix would transform it a second time.
    double outerClip[4];
    glGetClipPlane(GL_CLIP_PLANE0, outerClip);
    const Lustra& mirror = mirrors[static_cast<std::size_t>(k)];
    if (mirror.hidden || k == outer || !mirrorFrameBuffer || !mirrorFrameBuffer2) return;

    mirrorFrameBuffer2->EndRenderToTexture();
    // The outer target is ended before the inner one begins. If the inner one fails, the outer is
    // taken up again, so the rest of its picture still goes to the right texture.
    if (!mirrorFrameBuffer->BeginRenderToTexture(mirror.texture)) {
        mirrorFrameBuffer2->BeginRenderToTexture(mirrors[static_cast<std::size_t>(outer)].innerTexture);
        return;
    }
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, side, side);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CLIP_PLANE0);
    glClipPlane(GL_CLIP_PLANE0, outerClip);
    glCullFace(GL_FRONT);
    glLoadMatrixd(modelview);
    glPushMatrix();
    // Two cuts are in force together: plane 0 at the outer glass and plane 1 at this one.
    glEnable(GL_CLIP_PLANE1);
    // Two reflections cancel out in the winding, so back faces are culled as in a direct view.
    glCullFace(GL_BACK);
    const double clip[4] = {mirror.plane[0], mirror.plane[1], mirror.plane[2], mirror.plane[3] - 0.0001};
    glClipPlane(GL_CLIP_PLANE1, clip);
    MultMirrorMatrix(mirror.plane);
    clearPicture();

    // Ends the nesting here: a picture within a picture shows no further mirrors.
    renderSwitches.mirrorsOn = 0;
    renderSwitches.lightsOn = mirror.reflect > 250.0 ? 1 : 0;
    renderSwitches.currentMirror = k;
    pictureUnitSetup();

    const float n = static_cast<float>(mirrorCount);
    Render(from + static_cast<float>(k) / n * (to - from), from + static_cast<float>(k + 1) / n * (to - from));

    // The loop over mirrors passes currentMirror as `outer` each time round, so it must name the
    // outer mirror again before the next one.
    renderSwitches.currentMirror = outer;
    renderSwitches.mirrorsOn = 1;
    renderSwitches.lightsOn = 1;

    mirrorFrameBuffer->EndRenderToTexture();
    glPopAttrib();
    // Takes up the outer picture where it was left; the viewport has already come back with the
    // pop.
    mirrorFrameBuffer2->BeginRenderToTexture(mirrors[static_cast<std::size_t>(outer)].innerTexture);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_CLIP_PLANE1);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    // Identity first, so that the saved eye-space plane goes in unchanged; only then does the
    // camera return for the rest of the outer picture.
    glLoadIdentity();
    glClipPlane(GL_CLIP_PLANE0, outerClip);
    glLoadMatrixd(modelview);
}
