// What every fuzz target does when an input breaks a rule the code promises: print which rule
// and abort, so that libFuzzer keeps the input and the run fails.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: broken: %s\n", rule);
    std::abort();
}
