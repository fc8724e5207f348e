// The text of the help box, the same for every front end.
#pragma once

// 1,092 characters in 20 lines, each ending in "\r\n", the last one empty.
extern const char helpText[];
