// Reading the whole of a file the command line names, or standard input for "-".
#pragma once

#include <string>

// Appends the bytes of `name` ("-": standard input) to `text`. False, with
// "qorin-verify: NAME: REASON" on stderr, when it cannot be opened or read.
bool ReadInputText(const char* name, std::string& text);
