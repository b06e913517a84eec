#pragma once
// Giving back pushed GL attributes without leaving a stale material.
#include <GL/gl.h>

namespace view3d {

// Colour material copies each colour set into the material; popping the
// current colour back does not copy it again, and Mesa skips a later colour
// equal to the current one, so the next surface in that colour would be lit
// with whatever colour was set between push and pop. Switching colour
// material off and on copies the restored colour in.
inline void PopAttribWithMaterial()
{
    glPopAttrib();
    if (glIsEnabled(GL_COLOR_MATERIAL)) {
        glDisable(GL_COLOR_MATERIAL);
        glEnable(GL_COLOR_MATERIAL);
    }
}

}  // namespace view3d
