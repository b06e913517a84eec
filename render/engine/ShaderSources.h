#pragma once
// The GLSL sources of the four light types (GLSL 1.20, compatibility), kept as
// Qt resources under :/render/.

#include <functional>
#include <string>

enum class ShaderLightType { Spot, Sun, Omnilight, Lighttube };

// The source text; empty when the resource is missing.
std::string ShaderSource(ShaderLightType type, bool fragment);

// Puts other sources in place (tests of the failure paths); an empty answer
// keeps the resource's text, an empty function removes the override. Programs
// an engine has already built stay as they are.
using ShaderSourceOverride = std::function<std::string(ShaderLightType type, bool fragment)>;
void SetShaderSourceOverride(ShaderSourceOverride source);
