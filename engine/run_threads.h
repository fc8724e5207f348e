// How many threads a run works on.
#pragma once

inline constexpr int kMaxRunThreads = 16;

// The runThreads setting, or else the core count; never more than kMaxRunThreads.
int RunThreadCount();
