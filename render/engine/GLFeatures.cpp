/*
 * Decides whether a GL context can run the photo renderer by checking its version and extension
 * names against a table of features. The answers come from a source object: one that queries the
 * current context, or a replacement held in a program-wide pointer. Driver answers are not cached,
 * so each probe reflects the context current at that moment. The framebuffer flag is separate
 * state that no probe here updates; it holds what its setter was last given.
 */
#include "render/engine/GLFeatures.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

class ContextFeatures final : public GLFeatureSource {
public:
    void version(int& major, int& minor) const override {
        major = minor = 0;
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // Both numbers must parse, or the pair goes back to 0.0, so a half-read version never gets
        // out. A string starting "4.6.0" gives 4 and 6.
        if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) major = minor = 0;
    }

    bool hasExtension(const char* name) const override {
        if (!name || !*name) return false;
        const std::string_view wanted(name);
        int major = 0, minor = 0;
        version(major, minor);
        // Indexed queries exist from GL 3.0, and a core profile rejects the single extension
        // string, so the version picks the path.
        if (major >= 3) {
            GLint count = 0;
            glGetIntegerv(GL_NUM_EXTENSIONS, &count);
            for (GLint i = 0; i < count; ++i) {
                const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
                if (e && wanted == e) return true;
            }
            return false;
        }
        const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (!list) return false;
        // Whole names: "GL_ARB_shadow" must not match "GL_ARB_shadow_ambient".
        std::string_view rest(list);
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            // For the last name space is npos, and substr then takes all that remains. Doubled
            // spaces give an empty name, which cannot match as wanted is not empty.
            if (rest.substr(0, space) == wanted) return true;
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
        return false;
    }

    bool coreProfile() const override {
        int major = 0, minor = 0;
        version(major, minor);
        // The profile mask can be queried only from GL 3.2; older contexts, and a missing one
        // (0.0), count as not core.
        if (major < 3 || (major == 3 && minor < 2)) return false;
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        return (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0 && (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) == 0;
    }
};

const GLFeatureSource* g_source = nullptr;
bool g_framebufferObjects = false;

struct Feature {
    const char* name;
    const char* extension;
    const char* otherExtension;  // another name of the same extension, or nullptr
    int coreMajor, coreMinor;    // version from which it is part of GL; 99: never
};

// The order of the test: render targets first, as the engine can do nothing
// off screen without them.
const Feature kFeatures[] = {
    {"frame-buffer objects", "GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object", 3, 0},
    {"fragment shaders", "GL_ARB_fragment_shader", nullptr, 2, 0},
    {"vertex shaders", "GL_ARB_vertex_shader", nullptr, 2, 0},
    {"float textures", "GL_ARB_texture_float", nullptr, 3, 0},
    {"cube maps", "GL_ARB_texture_cube_map", "GL_EXT_texture_cube_map", 1, 3},
    {"multitexture", "GL_ARB_multitexture", nullptr, 1, 3},
    {"depth textures", "GL_ARB_depth_texture", nullptr, 1, 4},
    {"shadow comparison", "GL_ARB_shadow", nullptr, 1, 4},
    {"GLSL 1.20", nullptr, nullptr, 2, 1},
};

bool present(const GLFeatureSource& source, const Feature& f, int major, int minor) {
    // Version 3.1 satisfies an entry of 3.0, while 2.1 falls through to the extension names. An
    // entry with no names, such as GLSL 1.20, rests on the version alone.
    if (major > f.coreMajor || (major == f.coreMajor && minor >= f.coreMinor)) return true;
    if (f.extension && source.hasExtension(f.extension)) return true;
    return f.otherExtension && source.hasExtension(f.otherExtension);
}

}  // namespace

const GLFeatureSource& ContextGLFeatures() {
    static const ContextFeatures features;
    return features;
}

void SetGLFeatureSource(const GLFeatureSource* source) { g_source = source; }

const GLFeatureSource& CurrentGLFeatures() { return g_source ? *g_source : ContextGLFeatures(); }

const char* FirstMissingPhotoFeature(const GLFeatureSource& source) {
    int major = 0, minor = 0;
    source.version(major, minor);
    if (major == 0) return "a current GL context";
    for (const Feature& f : kFeatures)
        if (!present(source, f, major, minor)) return f.name;
    // Tested last, so a missing table feature is reported before the profile.
    if (source.coreProfile()) return "the compatibility profile";
    return nullptr;
}

// The name must match a table entry exactly; an unknown one gives false, as does the profile text,
// which is not in the table.
bool HasPhotoFeature(const GLFeatureSource& source, const char* feature) {
    int major = 0, minor = 0;
    source.version(major, minor);
    for (const Feature& f : kFeatures)
        if (std::strcmp(f.name, feature) == 0) return present(source, f, major, minor);
    return false;
}

bool PhotoFramebufferObjectsAvailable() { return g_framebufferObjects; }

void SetPhotoFramebufferObjectsAvailable(bool available) { g_framebufferObjects = available; }
