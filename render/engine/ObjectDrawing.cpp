// Drawing the scene objects for a pass, and the plain lit pass.
#include "render/engine/GLSLRenderer.h"

#include "geometry/Profiler.h"
#include "render/PhotoScene.h"
#include "render/engine/RenderSwitches.h"

#include <GL/glext.h>

// Draws the scene's objects one at a time, in the plain lit pass or in whatever lights and program
// another pass has set up. A start index and a deadline go down to DrawSceneObjects, which picks
// the objects and sets their material, while DrawSceneObject sees to blending, texture and grout.
// The index handed back is where the next call takes up the work, and the object count means the
// pass is complete. The shared renderSwitches decide what is left out, so a pass must set them
// before it draws.
void GLSLRenderer::RysujPierwszyRazBez() {
    profiler.Start();
    plainNext_ = PlainPass(plainFirst_, plainUntil_);
    profiler.Stop("RysujPierwszyRazBez()");
}

std::size_t GLSLRenderer::PlainPass(std::size_t first, std::chrono::steady_clock::time_point until) {
    SwitchScope scope;
    renderSwitches.cubeReflectionsOn = 0;
    renderSwitches.mirrorsOn = 0;

    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    const GLfloat diffuse[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL transforms the light's position by the modelview matrix current at this call, so the
    // camera must be loaded before the pass starts.
    glLightfv(GL_LIGHT0, GL_POSITION, eyePosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    return DrawSceneObjects(first, until);
}

// A deadline of max() switches the clock test off, so this form goes through the whole list in one
// call.
void GLSLRenderer::DrawSceneObjects() { DrawSceneObjects(0, std::chrono::steady_clock::time_point::max()); }

// Returns the index of the first object not yet dealt with, or the object count once the list is
// done; a `first` at or past the end draws nothing and returns the count.
std::size_t GLSLRenderer::DrawSceneObjects(std::size_t first, std::chrono::steady_clock::time_point until) {
    glMatrixMode(GL_MODELVIEW);
    const auto& objects = PhotoSceneObjects();
    const bool phongProgram = programInUse_ == LightProgram::Spot || programInUse_ == LightProgram::Omnilight;
    const bool timed = until != std::chrono::steady_clock::time_point::max();
    for (std::size_t n = first; n < objects.size(); ++n) {
        // The first object of a call is exempt from the clock, so even an expired deadline makes
        // progress: with first = 5 object 5 is dealt with and 6 comes back if the list goes on.
        if (timed && n > first && std::chrono::steady_clock::now() >= until) return n;
        if (renderSwitches.skipMask && renderSwitches.skipMask[n]) continue;
        // A cube-reflection map is seen from inside its own object: leave that out.
        if (static_cast<int>(n) == renderSwitches.excludedObject) continue;
        const ObiektSceny& o = objects[n];
        // Red sits in the lowest byte: 0x0080FF gives red 1.0, green 128/255 = 0.5 and blue 0.
        GLfloat material[4] = {static_cast<GLfloat>(o.colour & 0xFF) / 255.0f,
                               static_cast<GLfloat>((o.colour >> 8) & 0xFF) / 255.0f,
                               static_cast<GLfloat>((o.colour >> 16) & 0xFF) / 255.0f, 1.0f};
        // A black material would reflect no light at all, so it is lit as 0.6 grey; the glColor4f
        // in DrawSceneObject still uses the real colour.
        if ((o.colour & 0xFFFFFF) == 0) material[0] = material[1] = material[2] = 0.6f;
        glMaterialfv(GL_FRONT, GL_AMBIENT, material);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
        if (phongProgram) {
            if (phongStrengthLocation != -1)
                glUniform1f(phongStrengthLocation, quality == 1 ? 0.0f : static_cast<float>(o.phongStrength) / 255.0f);
            // This needs no test of the location, since GL ignores a uniform set at -1.
            glUniform1f(phongSizeLocation, 50.0f);
        }
        DrawSceneObject(static_cast<int>(n));
    }
    return objects.size();
}

void GLSLRenderer::DrawSceneObject(int index) {
    const auto& objects = PhotoSceneObjects();
    if (index < 0 || index >= static_cast<int>(objects.size())) return;
    const ObiektSceny& o = objects[static_cast<std::size_t>(index)];
    const int a = o.alpha;
    // Transparent objects wait for the transparent stage.
    if (!renderSwitches.transparentStage && a < 255) return;
    // Inside the light passes the blend state is left as the pass set it; changing it here would
    // alter how each lamp's light joins the picture.
    if (!renderSwitches.inLightPasses) {
        if (a < 255) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
    }
    // The object's texture goes on unit 0, whichever unit a pass left active.
    glActiveTexture(GL_TEXTURE0);
    o.BindTexture();
    const float alpha = static_cast<float>(a) / 255.0f;
    const bool textured = o.textureId != 0 && renderSwitches.texturesOn;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glColor4f(0.7f, 0.7f, 0.7f, alpha);
    } else {
        // In a shader pass unit 0 keeps a texture bound even for an untextured object, and the
        // object's colour comes from glColor4f below.
        if (inShaderPass) {
            glBindTexture(GL_TEXTURE_2D, greyTexture);
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        glColor4f(static_cast<float>(o.colour & 0xFF) / 255.0f * alpha,
                  static_cast<float>((o.colour >> 8) & 0xFF) / 255.0f * alpha,
                  static_cast<float>((o.colour >> 16) & 0xFF) / 255.0f * alpha, alpha);
    }
    const bool grout = textured && o.grouted;
    // Alpha works as the on/off flag for the shader: 0 means no grout. It is sent for ungrouted
    // objects too, or they would keep the grout of the object before.
    const GLfloat groutColour[4] = {static_cast<GLfloat>(o.groutColour & 0xFF) / 255.0f,
                                    static_cast<GLfloat>((o.groutColour >> 8) & 0xFF) / 255.0f,
                                    static_cast<GLfloat>((o.groutColour >> 16) & 0xFF) / 255.0f, grout ? 1.0f : 0.0f};
    if (inShaderPass) {
        // The light's program adds the grout to the picture itself.
        if (groutLocation != -1) glUniform4fv(groutLocation, 1, groutColour);
        o.Draw();
        return;
    }
    // Set after BindTexture, because unit 0 combines with the object's own texture, and undone
    // straight after the draw so that the next object finds plain modulation.
    if (grout) LayGrout(groutColour);
    o.Draw();
    if (grout) EndGrout();
}

// For grout g, texel t with alpha a and lit colour c the result is (g * a + t) * c, the sum
// clamped to 1. With a = 0 the plain t * c remains; g = 0.5, a = 1 and t = 0 give 0.5 * c.
void GLSLRenderer::LayGrout(const GLfloat colour[4]) {
    // Unit 0: the grout's colour times the frame's share of the texel (its
    // alpha); unit 1: plus the picture's own colours; unit 2: times the lit
    // colour, as GL_MODULATE does. What units 1 and 2 bind is never read:
    // it only has to be a complete texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
    // Alpha comes from the primary colour through all three units, so the texel's alpha, used here
    // as the frame's share, never makes the object transparent.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE2}) {
        glActiveTexture(unit);
        // An enabled cube map takes precedence over a 2D texture on the same unit, so it has to be
        // off here.
        glDisable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_2D, greyTexture);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, unit == GL_TEXTURE1 ? GL_ADD : GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, unit == GL_TEXTURE1 ? GL_TEXTURE0 : GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    }
    glActiveTexture(GL_TEXTURE0);
}

// Only the mode needs to go back: the combiner's sources and operands are read in GL_COMBINE mode
// alone. Unit 0 keeps the object's texture and ends as the active unit.
void GLSLRenderer::EndGrout() {
    for (const GLenum unit : {GL_TEXTURE2, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
