/*
 * Keeps the live switches and a last-in, first-out list of saved copies; a scope object pairs that
 * list with the GL attribute stack, so both unwind together.
 */
#include "render/engine/RenderSwitches.h"

#include "render/PhotoSettings.h"

#include <GL/gl.h>

#include <vector>

RenderSwitches renderSwitches;

namespace {
// Built on first use, so a call made during static initialisation finds it ready.
std::vector<RenderSwitches>& stack() {
    static std::vector<RenderSwitches> saved;
    return saved;
}
}  // namespace

void PushRenderSwitches() { stack().push_back(renderSwitches); }

bool PopRenderSwitches() {
    if (stack().empty()) {
        RenderTrace("render switches popped with none saved");
        return false;
    }
    renderSwitches = stack().back();
    stack().pop_back();
    return true;
}

int RenderSwitchDepth() { return static_cast<int>(stack().size()); }

void ClearRenderSwitchStack() { stack().clear(); }

SwitchScope::SwitchScope() {
    PushRenderSwitches();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
}

SwitchScope::~SwitchScope() {
    glPopAttrib();
    PopRenderSwitches();
}
