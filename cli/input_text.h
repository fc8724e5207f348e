// Reading the whole of a file the command line names, or standard input for "-".
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Hands the bytes of `name` ("-": standard input) to `take` block by block, in their order,
// until the end or until `take` returns false. False, with "qorin-verify: NAME: REASON" on
// stderr, when it cannot be opened or read.
bool ReadInputBlocks(const char* name, const std::function<bool(std::string_view)>& take);

// Appends the bytes of `name` ("-": standard input) to `text`. False, with
// "qorin-verify: NAME: REASON" on stderr, when it cannot be opened or read.
bool ReadInputText(const char* name, std::string& text);
