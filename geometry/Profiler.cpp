/*
 * Holds the storage behind the extern declaration that callers link against.
 */
#include "geometry/Profiler.h"

Profiler profiler;
