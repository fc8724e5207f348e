// The text of the help box, the same for every front end.
#pragma once

// Paragraphs of one line each, separated by an empty line, every line ending in "\r\n", so
// that the box wraps them at its own edge: first what the program does and how the two paths
// are chosen, with examples in this platform's forms, then what this build adds.
extern const char helpText[];
