// Telling the new lists of a snapshot by their names.
#include "new_lists.h"

#include <cstring>

namespace {

// Takes the decimal digits at `at` into `value`; false when there are none or too many.
bool TakeDigits(const char*& at, unsigned long& value) {
    const char* start = at;
    value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (at - start >= 9) return false;  // beyond any process id or attempt
        value = value * 10 + static_cast<unsigned long>(*at - '0');
    }
    return at > start;
}

}  // namespace

std::string NewListPrefix(const char* name) { return std::string(".") + name + ".new-"; }

unsigned long NewListWriter(const char* name, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (length == 0 || std::strncmp(name, prefix, length) != 0) return 0;
    const char* at = name + length;
    unsigned long writer = 0;
    unsigned long attempt = 0;
    if (!TakeDigits(at, writer) || *at != '-') return 0;
    ++at;
    return TakeDigits(at, attempt) && *at == '\0' ? writer : 0;
}
