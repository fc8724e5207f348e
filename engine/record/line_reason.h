// Why the item of a report line could not be read or opened, in the words every front end
// shows: the system's text for the error, or what a path refused as a whole is.
#pragma once

#include <cstddef>

struct Failure;

// Room for a reason and for its report line.
inline constexpr std::size_t kReasonCapacity = 256;
inline constexpr std::size_t kReasonLineCapacity = kReasonCapacity + 8;

// True when there is a failure to tell: a failed path with an error or a kind.
bool HasReason(const Failure& failure);
// The reason of a failure that HasReason, into `out` (`capacity` bytes).
void FormatReason(const Failure& failure, char* out, std::size_t capacity);
// The report's line of a reason, indented under the line it explains ("    REASON"), into
// `out` (kReasonLineCapacity bytes); false, with `out` empty, for a line without one.
bool FormatReasonLine(const Failure& failure, char* out);
