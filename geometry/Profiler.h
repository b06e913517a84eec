#pragma once
// Marks named sections of work (drags, texture look-ups, render passes). Nothing
// is measured or recorded; the calls stay in place so that timing can be added
// without touching the callers.

class Profiler {
public:
    Profiler() = default;
    virtual ~Profiler() = default;

    void Start() {}
    void Stop(const char* label) { (void)label; }
    void Reset() {}
    void Mark() {}
};

// The one instance for the whole run.
extern Profiler profiler;
