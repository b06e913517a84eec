// One photo frame: lighting, cube reflections, transparent objects, mirrors.
#include "render/engine/GLSLRenderer.h"

#include "geometry/Profiler.h"
#include "render/PhotoScene.h"
#include "render/engine/RenderSwitches.h"

#include <utility>
#include <vector>

void GLSLRenderer::Render(float from, float to) {
    // A mirror's picture drawn in slices (PhotoSteps.cpp): cleared by its
    // first, finished by its last; only its plain pass is sliced.
    const bool sliced = std::exchange(mirrorSlices_.inner, false) && !renderSwitches.lightsOn;
    const std::uint32_t background = photoSettings.backgroundColour;
    glClearColor(static_cast<float>(background & 0xFF) / 255.0f, static_cast<float>((background >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((background >> 16) & 0xFF) / 255.0f, 1.0f);
    if (!sliced || mirrorSlices_.first == 0) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mirrorSlices_.next = PhotoSceneObjects().size();
    if (!initialized) return;
    if (sliced) {
        plainFirst_ = mirrorSlices_.first;
        plainUntil_ = mirrorSlices_.until;
    }

    SwitchScope scope;
    renderSwitches.transparentStage = 0;
    renderSwitches.skipBasePass = 0;

    const float d = to - from;
    float lightsShare = 0.4f;
    const float cubeShare = 0.08f, transparentShare = 0.06f, restShare = 0.06f;
    if (!renderSwitches.mirrorsOn) lightsShare = 0.8f;

    if (renderSwitches.lightsOn) {
        RenderLightPasses(from, from + lightsShare * d);
    } else {
        RysujPierwszyRazBez();
        plainFirst_ = 0;
        plainUntil_ = std::chrono::steady_clock::time_point::max();
        if (sliced) {
            mirrorSlices_.next = plainNext_;
            if (plainNext_ < PhotoSceneObjects().size()) return;
        }
    }

    if (renderSwitches.cubeReflectionsOn) {
        RenderCubeReflections();
        RenderProgress(true, static_cast<int>(from + (lightsShare + cubeShare) * d));
    }
    const float afterTransparent = from + (lightsShare + cubeShare + transparentShare) * d;
    if (renderSwitches.transparentOn)
        RenderTransparentObjects(afterTransparent, from + (lightsShare + cubeShare + transparentShare + restShare) * d);
    if (renderSwitches.mirrorsOn) {
        profiler.Mark();
        profiler.Start();
        RenderTexturedReflections(afterTransparent, to);
        profiler.Stop("RenderTexturedReflections");
    }
}

void GLSLRenderer::RenderTransparentObjects(float from, float to) {
    SwitchScope scope;
    profiler.Mark();
    if (!renderSwitches.inLightPasses) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
    }
    renderSwitches.transparentStage = 1;

    // Marks every object but the transparent ones drawn here, for their light passes.
    const auto& objects = PhotoSceneObjects();
    std::vector<std::uint8_t> mask(objects.size(), 1);
    for (std::size_t n = 0; n < objects.size(); ++n) {
        const ObiektSceny& o = objects[n];
        const bool skipped = renderSwitches.skipMask && renderSwitches.skipMask[n];
        if (o.hidden || skipped || o.alpha >= 255) continue;
        GLfloat material[4] = {static_cast<GLfloat>(o.colour & 0xFF) / 255.0f,
                               static_cast<GLfloat>((o.colour >> 8) & 0xFF) / 255.0f,
                               static_cast<GLfloat>((o.colour >> 16) & 0xFF) / 255.0f, 1.0f};
        if ((o.colour & 0xFFFFFF) == 0) material[0] = material[1] = material[2] = 0.6f;
        glMaterialfv(GL_FRONT, GL_AMBIENT, material);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
        DrawSceneObject(static_cast<int>(n));
        mask[n] = 0;
    }

    if (!renderSwitches.inLightPasses) {
        if (renderSwitches.lightsOn && !renderSwitches.skipMask) {
            // The lights once more, onto the transparent objects only.
            renderSwitches.skipMask = mask.data();
            renderSwitches.skipBasePass = 1;
            RenderLightPasses(from, to);
        }
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    // The scope restores skipMask before mask goes.
    renderSwitches.skipMask = nullptr;
}
