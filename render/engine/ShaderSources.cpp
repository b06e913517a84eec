/*
 * Supplies the GLSL text for a light type and stage. An override is asked first; the compiled-in
 * resource is read when there is none or its answer is empty. Nothing is cached, so a changed
 * override takes effect at the next call.
 */
#include "render/engine/ShaderSources.h"

#include <QFile>
#include <QString>

#include <utility>

// The resource file is compiled into the resources library; make sure it is
// linked and registered.
static void registerRenderResources() { Q_INIT_RESOURCE(render); }

namespace {
ShaderSourceOverride& sourceOverride() {
    static ShaderSourceOverride source;
    return source;
}
}  // namespace

void SetShaderSourceOverride(ShaderSourceOverride source) { sourceOverride() = std::move(source); }

std::string ShaderSource(ShaderLightType type, bool fragment) {
    if (const ShaderSourceOverride& replace = sourceOverride()) {
        std::string text = replace(type, fragment);
        if (!text.empty()) return text;
    }
    // Runs once, at the first call that gets past the override. The comma expression gives the
    // void registration call a value to initialise the static with.
    static const bool registered = (registerRenderResources(), true);
    (void)registered;
    const char* base = "spot";
    switch (type) {
    case ShaderLightType::Spot: base = "spot"; break;
    case ShaderLightType::Sun: base = "sun"; break;
    case ShaderLightType::Omnilight: base = "omni"; break;
    case ShaderLightType::Lighttube: base = "tube"; break;
    }
    QFile file(QStringLiteral(":/render/%1.%2").arg(QLatin1String(base), fragment ? "frag" : "vert"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = file.readAll();
    return std::string(text.constData(), static_cast<std::size_t>(text.size()));
}
