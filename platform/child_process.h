// Running another program with its output read back: the command line's copies on other
// machines run the remote shell (ssh) this way.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a child ended. A child that could not be started has started false and startError
// set (an errno value; on a platform that runs no children, a message in refusal).
struct ChildEnd {
    bool started = false;
    int startError = 0;
    const char* refusal = nullptr;
    bool exited = false;  // it called exit: exitCode holds its status
    int exitCode = 0;
    int signal = 0;  // the signal that ended it, where one did
};

// Runs `argv` (argv[0] looked up on PATH, no shell between) with standard input from the
// null device, and waits for its end. Each piece of its standard output goes to `output` as it
// comes; its standard error is kept in `errors`, at most `errorBytes` of it. When `output`
// returns false, or `stop` becomes non-zero, the child is ended (SIGTERM) and its output is
// read no further.
ChildEnd RunChild(const std::vector<std::string>& argv,
                  const std::function<bool(std::string_view)>& output, std::string& errors,
                  std::size_t errorBytes, const std::atomic<int>* stop);

}  // namespace platform
