// qorin.exe and qorin-verify.exe run no remote shell: a copy on another machine is refused
// with a message rather than run through a shell of uncertain quoting rules.
#include "child_process.h"

namespace platform {

ChildEnd RunChild(const std::vector<std::string>&, const std::function<bool(std::string_view)>&,
                  std::string&, std::size_t, const std::atomic<int>*) {
    ChildEnd end;
    end.refusal = "copies on other machines are verified from Linux, not from Windows";
    return end;
}

}  // namespace platform
