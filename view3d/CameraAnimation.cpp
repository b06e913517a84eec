/*
 * Moves a caller's camera through a list of key cameras over a set time. Both start methods lead
 * to Begin, which stores the state and starts a timer; each tick runs Step, which turns the
 * elapsed time into a fraction and asks CameraAt for the pose. Poses follow the clock and not a
 * count of steps, so slow frames skip poses instead of stretching the animation. A non-null
 * camera_ is what marks an animation as running.
 */
#include "view3d/CameraAnimation.h"

#include <algorithm>
#include <cmath>

std::vector<Kamera> RotationKeyCameras(const Kamera& start, float totalAngle, int steps)
{
    // Keeps the division below from dividing by zero; with zero steps the whole angle is turned in
    // one.
    steps = std::max(steps, 1);
    std::vector<Kamera> keys;
    keys.reserve(static_cast<std::size_t>(steps) + 1);
    keys.push_back(start);
    for (int i = 0; i < steps; ++i) {
        Kamera next = keys.back();
        next.RotateAroundTarget(totalAngle / static_cast<float>(steps));
        keys.push_back(next);
    }
    return keys;
}

TCameraAnimation::TCameraAnimation(QObject* parent) : QObject(parent)
{
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    elapsed_.start();
}

TCameraAnimation::~TCameraAnimation() = default;

double TCameraAnimation::Now() const
{
    if (clock_)
        return clock_();
    return static_cast<double>(elapsed_.nsecsElapsed()) * 1e-9;
}

void TCameraAnimation::Start(Kamera& camera, const Kamera& start, const Kamera& end,
                             double durationSeconds, Easing easing,
                             std::function<void()> renderFrame, std::function<void()> finished)
{
    Begin(camera, {start, end}, durationSeconds, easing, std::move(renderFrame),
          std::move(finished));
}

void TCameraAnimation::StartKeyed(Kamera& camera, std::vector<Kamera> keys,
                                  double durationSeconds, std::function<void()> renderFrame,
                                  std::function<void()> finished)
{
    // Returning here leaves a running animation alone, and the new finished callback is not
    // called.
    if (keys.empty())
        return;
    if (keys.size() == 1)
        keys.push_back(keys.front());
    Begin(camera, std::move(keys), durationSeconds, Easing::Linear, std::move(renderFrame),
          std::move(finished));
}

void TCameraAnimation::Begin(Kamera& camera, std::vector<Kamera> keys, double durationSeconds,
                             Easing easing, std::function<void()> renderFrame,
                             std::function<void()> finished)
{
    // Must come before the members are overwritten, as Finish still needs the old camera, keys and
    // callbacks.
    if (IsRunning())
        Finish();
    camera_ = &camera;
    keys_ = std::move(keys);
    duration_ = durationSeconds;
    easing_ = easing;
    renderFrame_ = std::move(renderFrame);
    finished_ = std::move(finished);
    startTime_ = Now();
    *camera_ = keys_.front();
    timer_.start();
}

Kamera TCameraAnimation::CameraAt(const std::vector<Kamera>& keys, double t)
{
    if (keys.size() < 2)
        return keys.empty() ? Kamera() : keys.front();
    const double segments = static_cast<double>(keys.size() - 1);
    const double at = std::clamp(t, 0.0, 1.0) * segments;
    // The cap matters at t = 1: with 31 keys, at is 30, i is held at 29 and the fraction becomes
    // 1, which gives the last key without reading past it.
    const std::size_t i = std::min(static_cast<std::size_t>(std::floor(at)), keys.size() - 2);
    return Kamera::Interpolate(keys[i], keys[i + 1], at - static_cast<double>(i));
}

bool TCameraAnimation::Step()
{
    if (!IsRunning())
        return false;
    const double elapsed = Now() - startTime_;
    // A duration of zero ends here on the first step, before any easing is computed.
    if (elapsed >= duration_) {
        Finish();
        return false;
    }
    const double t = easing_ == Easing::Cosine ? EaseCosine(elapsed, duration_)
                                               : EaseLinear(elapsed, duration_);
    *camera_ = CameraAt(keys_, t);
    if (renderFrame_)
        renderFrame_();
    return true;
}

void TCameraAnimation::Finish()
{
    if (!IsRunning())
        return;
    timer_.stop();
    *camera_ = keys_.back();
    // Cleared before the callbacks run, so they see IsRunning() as false and a nested Finish
    // returns at once.
    camera_ = nullptr;
    // Moved out first: the callbacks may start the next animation.
    auto render = std::move(renderFrame_);
    auto finished = std::move(finished_);
    renderFrame_ = {};
    finished_ = {};
    if (render)
        render();
    if (finished)
        finished();
}

void TCameraAnimation::Cancel()
{
    timer_.stop();
    camera_ = nullptr;
    renderFrame_ = {};
    finished_ = {};
}
