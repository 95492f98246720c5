#pragma once
// A benchmark that measures a target it misses (a time that grows faster than its load)
// marks the run failed: the program then ends with status 1.
inline bool& BenchmarkTargetMissed()
{
    static bool missed = false;
    return missed;
}
