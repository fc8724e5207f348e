// The new lists a snapshot writes beside its checksum list, ".LIST.new-PID-N": files of the
// run, never entries of a tree, whichever run wrote them, even one killed before it could
// remove its own.
#pragma once

#include <string>

// The start of the names of the new lists written beside a list named `name` (its last name
// alone): ".NAME.new-".
std::string NewListPrefix(const char* name);

// The process id in `name` when it is `prefix` followed by "PID-N" (digits both); 0 when it
// is no such name.
unsigned long NewListWriter(const char* name, const char* prefix);
