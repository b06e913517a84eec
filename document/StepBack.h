#pragma once
// The step-back loop of the collision moves: a move that does not fit is
// stepped back one plan unit at a time on the axis in the way until a trial
// of it fits. It runs on the GUI thread during a drag, so it ends by its own
// count of steps, whatever the trial answers.
#include <cstdint>
#include <cstdlib>

namespace placement {

// What one trial of a move says: it fits, or which axes are in the way.
struct TrialMove {
    bool fits = false;
    bool blockedX = false;
    bool blockedY = false;
};

enum class StepBackEnd {
    Fits,       // a trial fitted; (dx, dy) is that move
    Unblocked,  // a trial did not fit, but neither axis was in the way
    NoMove,     // there was no move to try
    Exhausted,  // stepped back to no move while still in the way, or out of steps
};

// One unit towards 0.
inline int ShrinkTowardsZero(int v) { return v > 0 ? v - 1 : (v < 0 ? v + 1 : 0); }

// The most trials a move of (startX, startY) can take when every trial that
// does not fit names an axis that still has a step to give: each shrinks the
// move by one unit, once from the start with X first and once with Y first.
inline std::int64_t StepBackStepBound(int startX, int startY)
{
    return 2 * (std::llabs(startX) + std::llabs(startY)) + 1;
}

// Steps a move of (startX, startY) back one unit at a time on the axis that
// is in the way until a trial fits: X before Y first; when that reaches no
// move, again from the start with Y before X. (dx, dy) is the last move
// tried, or the one it stepped back to. It gives up (Exhausted) after
// stepLimit trials (0: no limit of its own) and in any case after
// StepBackStepBound trials, which only a trial that calls an axis with no
// step left blocked can reach.
template <typename Trial>
StepBackEnd StepBack(int startX, int startY, int stepLimit, Trial trial, int& dx, int& dy)
{
    dx = startX;
    dy = startY;
    if (dx == 0 && dy == 0)
        return StepBackEnd::NoMove;
    std::int64_t limit = StepBackStepBound(startX, startY);
    if (stepLimit > 0 && stepLimit < limit)
        limit = stepLimit;
    bool flagX = true, flagY = true;
    int phase = 1;
    std::int64_t steps = 0;
    while ((flagX || flagY) && (dx != 0 || dy != 0)) {
        if (++steps > limit)
            return StepBackEnd::Exhausted;
        const TrialMove t = trial(dx, dy);
        if (t.fits)
            return StepBackEnd::Fits;
        flagX = t.blockedX;
        flagY = t.blockedY;
        if (phase == 1) {
            if (flagX)
                dx = ShrinkTowardsZero(dx);
            else if (flagY)
                dy = ShrinkTowardsZero(dy);
            if (dx == 0 && dy == 0) {
                dx = startX;
                dy = startY;
                phase = 2;
            }
        } else {
            if (flagY)
                dy = ShrinkTowardsZero(dy);
            else if (flagX)
                dx = ShrinkTowardsZero(dx);
        }
    }
    return flagX || flagY ? StepBackEnd::Exhausted : StepBackEnd::Unblocked;
}

}  // namespace placement
