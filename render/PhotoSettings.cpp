#include "render/PhotoSettings.h"
#include "platform/trace/Trace.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>

FotoRender photoSettings;

namespace {

RenderProgressHook& progressHook() {
    static RenderProgressHook hook;
    return hook;
}

RenderLogSink& logSink() {
    static RenderLogSink sink;
    return sink;
}

void normalise(double v[3]) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void SetPhotoCamera(FotoRender& settings, const double eye[3], const double target[3], const double up[3],
                    double fovY, double aspect, double nearPlane, double farPlane) {
    // The same matrices gluPerspective and gluLookAt would build.
    double* p = settings.cameraProjection;
    for (int i = 0; i < 16; ++i) p[i] = 0.0;
    const double f = 1.0 / std::tan(fovY * std::numbers::pi / 360.0);
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p[11] = -1.0;
    p[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);

    double forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    normalise(forward);
    double side[3];
    cross(forward, up, side);
    normalise(side);
    double upward[3];
    cross(side, forward, upward);
    double* m = settings.cameraModelview;
    for (int c = 0; c < 3; ++c) {
        m[4 * c + 0] = side[c];
        m[4 * c + 1] = upward[c];
        m[4 * c + 2] = -forward[c];
        m[4 * c + 3] = 0.0;
    }
    m[12] = -(side[0] * eye[0] + side[1] * eye[1] + side[2] * eye[2]);
    m[13] = -(upward[0] * eye[0] + upward[1] * eye[1] + upward[2] * eye[2]);
    m[14] = forward[0] * eye[0] + forward[1] * eye[1] + forward[2] * eye[2];
    m[15] = 1.0;

    settings.eyePosition[0] = static_cast<float>(eye[0]);
    settings.eyePosition[1] = static_cast<float>(eye[1]);
    settings.eyePosition[2] = static_cast<float>(eye[2]);
    settings.eyePosition[3] = 1.0f;
}

bool RenderProgress(bool showFrame, int percent) {
    if (const RenderProgressHook& hook = progressHook()) hook(showFrame, percent);
    return true;
}

void RenderDebugLog(const char* message) {
    if (const RenderLogSink& sink = logSink()) sink(false, message ? message : "");
    tessavo::platform::Trace("photo", message ? message : "");
}

void RenderErrorLog(const char* message) {
    if (const RenderLogSink& sink = logSink()) sink(true, message ? message : "");
    if (tessavo::platform::TraceEnabled())
        tessavo::platform::Trace("photo", std::string("error: ") + (message ? message : ""));
}

void SetRenderProgressHook(RenderProgressHook hook) { progressHook() = std::move(hook); }

void SetRenderLogSink(RenderLogSink sink) { logSink() = std::move(sink); }

void RenderTrace(const char* format, ...) {
    if (!tessavo::platform::TraceEnabled()) return;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    tessavo::platform::Trace("photo", text);
}
