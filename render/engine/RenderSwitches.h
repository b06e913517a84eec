#pragma once
// The block of switches every pass of the lighting engine reads, and its
// save-and-restore stack. A pass that changes switches or GL state saves both
// on entry and restores both on every way out (SwitchScope); the few that set
// back what they change themselves say so.

#include <cstdint>

struct RenderSwitches {
    std::uint8_t lightsOn = 1;           // GLSL light passes; 0: the plain lit pass
    std::uint8_t texturesOn = 1;         // textured objects drawn textured
    std::uint8_t cubeReflectionsOn = 0;  // the cube-map reflection stage runs
    std::uint8_t mirrorsOn = 0;          // the mirror stage runs
    std::uint8_t inMirror = 0;           // a mirror picture is being rendered
    std::int32_t currentMirror = -1;     // the mirror whose picture it is
    std::int32_t excludedObject = -1;    // left out of the cube stage (its own cube map)
    const std::uint8_t* skipMask = nullptr;  // one byte per object; nonzero leaves it out
    std::uint8_t inLightPasses = 0;
    std::uint8_t transparentStage = 0;
    std::uint8_t transparentOn = 1;
    std::uint8_t skipBasePass = 0;       // the light-pass driver leaves out its ambient pass
};

extern RenderSwitches renderSwitches;

// Saves a copy of the switches. The stack grows as needed.
void PushRenderSwitches();
// Restores the last saved copy; false (nothing changed) when none is saved.
bool PopRenderSwitches();
int RenderSwitchDepth();
// Empties the stack (the engine is dropped).
void ClearRenderSwitchStack();

// Saves the switches and all GL attributes; restores both when it ends.
class SwitchScope {
public:
    SwitchScope();
    ~SwitchScope();
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;
};
