#pragma once
// The GLSL sources of the four light types (GLSL 1.20, compatibility), kept as
// Qt resources under :/render/.

#include <string>

enum class ShaderLightType { Spot, Sun, Omnilight, Lighttube };

// The source text; empty when the resource is missing.
std::string ShaderSource(ShaderLightType type, bool fragment);
