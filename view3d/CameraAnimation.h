#pragma once
// Camera animations of the 3D view: the view camera moves from a start camera
// to an end camera over a fixed time, one rendered frame per step, and is the
// end camera afterwards.
//
// Steps run on a QTimer of the GUI thread (no loop blocks the event loop) and
// read a monotonic clock, which tests replace. Starting a new animation
// finishes a running one at its end camera first.
//
//     animation.Start(view.GetParameters()->camera, start, end, 0.5, TCameraAnimation::Easing::Cosine,
//                     [&] { view.Render(true, false); });

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

#include "view3d/Kamera.h"

// The view-rotation commands turn in 30 equal steps: 31 key cameras, each the
// previous one turned about its target by totalAngle / 30.
std::vector<Kamera> RotationKeyCameras(const Kamera& start, float totalAngle, int steps = 30);

class TCameraAnimation : public QObject {
public:
    enum class Easing {
        Linear,  // t = elapsed / duration (zoom window, top and side views, 3D and person views, walk entry)
        Cosine,  // t = (1 - cos(pi * elapsed / duration)) / 2 (zoom buttons)
    };
    using Clock = std::function<double()>;  // seconds, monotonic

    explicit TCameraAnimation(QObject* parent = nullptr);
    ~TCameraAnimation() override;

    // Animates `camera` (which must outlive the animation) from start to end.
    // renderFrame is called after every step; finished once, after the last.
    void Start(Kamera& camera, const Kamera& start, const Kamera& end, double durationSeconds,
               Easing easing, std::function<void()> renderFrame,
               std::function<void()> finished = {});
    // Through key cameras, linearly between neighbours (at least two keys).
    void StartKeyed(Kamera& camera, std::vector<Kamera> keys, double durationSeconds,
                    std::function<void()> renderFrame, std::function<void()> finished = {});
    // Jumps to the end camera, renders it and calls finished.
    void Finish();
    // Stops where it is; finished is not called.
    void Cancel();
    bool IsRunning() const { return camera_ != nullptr; }

    // One step at the clock's time; false once the animation has ended.
    bool Step();

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Time between steps (10 ms: as smooth as frames can come).
    void SetInterval(int milliseconds) { timer_.setInterval(milliseconds); }

    // The camera at fraction t (0..1) of an animation.
    static Kamera CameraAt(const std::vector<Kamera>& keys, double t);

private:
    void Begin(Kamera& camera, std::vector<Kamera> keys, double durationSeconds, Easing easing,
               std::function<void()> renderFrame, std::function<void()> finished);
    double Now() const;

    QTimer timer_;
    QElapsedTimer elapsed_;
    Clock clock_;
    Kamera* camera_ = nullptr;
    std::vector<Kamera> keys_;
    double duration_ = 0.0;
    double startTime_ = 0.0;
    Easing easing_ = Easing::Linear;
    std::function<void()> renderFrame_;
    std::function<void()> finished_;
};
