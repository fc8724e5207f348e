// What every fuzz target does when an input breaks a rule the code promises: print which rule
// and abort, so that libFuzzer keeps the input and the run fails.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Written to the descriptor of standard error itself, which a target may have taken the stdio
// stream of away, as the JSON writer's does.
inline void FuzzCheck(bool holds, const char* rule) {
    if (holds) return;
    dprintf(STDERR_FILENO, "fuzz: broken: %s\n", rule);
    std::abort();
}
