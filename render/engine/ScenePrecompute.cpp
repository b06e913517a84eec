// What depends on the scene but not on the frame: mirrors, the lights' depth
// maps and the cube-reflection maps, rendered once per photo set-up in the
// shared off-screen target.
#include "render/engine/GLSLRenderer.h"

#include "geometry/Profiler.h"
#include "render/PhotoScene.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/RenderSwitches.h"

#include <GL/glext.h>

#include <algorithm>

// Spends the first 70 percent of the span from..to on the depth maps and the rest on the cube
// reflections. The depth maps come first because a reflection face may itself be drawn with the
// light passes on. When RenderProgress returns false during the first part, the second is skipped.
void GLSLRenderer::SceneHasChanged(float from, float to) {
    ResetRenderSwitches();
    if (!enabled) return;
    const float span = to - from;
    profiler.Start();
    PrepareMirrors();

    if (renderSwitches.lightsOn) {
        // Declared before MakeCurrent, so it ends after RestoreContext on every way out and the
        // nested attribute pushes are popped in reverse order.
        SwitchScope windowState;
        if (!sharedPixelBuffer.MakeCurrent()) {
            RenderErrorLog("No off-screen target for the shadow maps; the photo has no shadows.");
        } else {
            auto castsShadow = [this](int i) { return lights[i].on && lights[i].active; };
            int total = 0;
            for (int i = 0; i < lightCount; ++i)
                if (castsShadow(i)) ++total;
            // Each shadow light is reported once in each loop: 2 x total steps
            // within the phase's 70 percent.
            int k = 0;
            auto report = [&] {
                // With from 0, to 100 and two shadow lights the four steps report 0, 17, 35 and
                // 52. With no shadow light both loops skip every entry, so this division by 2 x
                // total is not reached.
                const float percent = from + 0.7f * span * static_cast<float>(k) / static_cast<float>(2 * total);
                ++k;
                return RenderProgress(false, static_cast<int>(percent));
            };
            // Read only now, since MakeCurrent may have created the target and lowered its size.
            const int tile = sharedPixelBuffer.size;
            bool goOn = true;
            for (int i = 0; i < lightCount && goOn; ++i) {
                if (!castsShadow(i)) continue;
                if (lights[i].directed)
                    RenderDepthMap(i, tile, lights[i].shadowMapSize, shadowTextures[i], spotTextures[i]);
                goOn = report();
            }
            profiler.Stop("depth mapa spota %d razy");

            glDisable(GL_LIGHTING);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);

            for (int i = 0; i < lightCount && goOn; ++i) {
                if (!castsShadow(i)) continue;
                swiatlo& light = lights[i];
                if (!light.directed) {
                    for (int face = 0; face < 6; ++face) {
                        SetCubeFaceCameraByLookAt(face, light.position[0], light.position[1], light.position[2],
                                                  light.nearPlane, light.farPlane);
                        // A light has one pair of matrices for six faces, so each face overwrites
                        // the last, and the first overwrites what SetupLightView stored.
                        glGetDoublev(GL_MODELVIEW_MATRIX, light.viewMatrix);
                        glGetDoublev(GL_PROJECTION_MATRIX, light.projectionMatrix);
                        RenderCubeDepthFace(i, face, tile, light.shadowMapSize, shadowTextures[i]);
                    }
                }
                goOn = report();
            }
            profiler.Stop("depth mapy cubemapy %d razy (po 6 stron)");
            glUseProgram(0);
            // Comes before the test of goOn, so a cancelled run also gives the caller's state
            // back.
            sharedPixelBuffer.RestoreContext();
            profiler.Stop("UpdatowanieDepthMap");
            if (!goOn) {
                glBindTexture(GL_TEXTURE_2D, greyTexture);
                return;
            }
        }
    }

    // A second MakeCurrent starts from fresh defaults, free of what the depth passes set. If it
    // fails, the reflections are left out without a message.
    if (renderSwitches.cubeReflectionsOn && sharedPixelBuffer.MakeCurrent()) {
        profiler.Start();
        DrawCubeMaps(from + 0.7f * span, to);
        profiler.Stop("updateCubeMaps");
        sharedPixelBuffer.RestoreContext();
    }
    glBindTexture(GL_TEXTURE_2D, greyTexture);
    profiler.Stop("SceneHasChanged");
}

// Turns the cube and mirror stages off while the faces are drawn, so that Render does not start
// them again from inside. The value of lightsOn set here is replaced for each face; the scope
// brings back the caller's switches at the end.
void GLSLRenderer::DrawCubeMaps(float from, float to) {
    CollectCubeTargets();
    SwitchScope cubeState;
    renderSwitches.cubeReflectionsOn = 0;
    renderSwitches.mirrorsOn = 0;
    renderSwitches.texturesOn = 1;
    renderSwitches.lightsOn = 0;
    renderSwitches.transparentOn = 1;
    updateCubeMaps(from, to);
}

void GLSLRenderer::updateCubeMaps(float from, float to) {
    const float span = to - from;
    const int count = cubeCount;
    // The faces are drawn in the shared target and copied out, so they cannot be larger than it.
    const int side = std::min(cubeMapSize, sharedPixelBuffer.size);
    glViewport(0, 0, side, side);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The loop moves the eye to each reflecting object. The break on cancelling still reaches the
    // lines that put it back; a return inside the loop would not.
    const float eye[3] = {eyePosition[0], eyePosition[1], eyePosition[2]};
    const auto& objects = PhotoSceneObjects();

    for (int r = 0; r < count; ++r) {
        const Cubes& target = cubes[static_cast<std::size_t>(r)];
        if (target.objectIndex < 0 || target.objectIndex >= static_cast<int>(objects.size())) continue;
        const ObiektSceny& o = objects[static_cast<std::size_t>(target.objectIndex)];
        eyePosition[0] = target.x;
        eyePosition[1] = target.y;
        eyePosition[2] = target.z;
        const double extent = (o.maxX - o.minX) + (o.maxY - o.minY) + (o.maxZ - o.minZ);
        // Each target gets an equal share: from 70 to 100 with three targets gives 70-80, 80-90
        // and 90-100.
        const float start = from + span * static_cast<float>(r) / count;
        const float end = from + span * static_cast<float>(r + 1) / count;
        for (int face = 0; face < 6; ++face) {
            SetCubeFaceCameraByRotation(face, target.x, target.y, target.z, 0.1, 10.0);
            renderSwitches.excludedObject = target.objectIndex;
            // All three conditions must hold. At quality 4, an object with sides 0.5, 0.4 and 0.2
            // (sum 1.1) and reflect 201 gets light passes in its faces; with reflect 200 it does
            // not.
            renderSwitches.lightsOn = (quality == 4 && extent > 1.0 && o.reflect > 200) ? 1 : 0;
            glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
            // glClear obeys the depth mask; if drawing the previous face left it off, the old
            // depths would survive.
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            Render(start, end);
            glBindTexture(GL_TEXTURE_CUBE_MAP, target.texture);
            glCopyTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, 0, 0, side, side);
        }
        // Asked only after all six faces, so cancelling does not leave this object's map half
        // updated.
        if (!RenderProgress(false, static_cast<int>(start))) break;
    }
    eyePosition[0] = eye[0];
    eyePosition[1] = eye[1];
    eyePosition[2] = eye[2];
}
