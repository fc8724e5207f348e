// When qorin-verify draws its status line on stderr.
#pragma once

// --progress and --no-progress; Auto when neither is given (the last one given wins).
enum class ProgressChoice { Auto, Shown, Hidden };

// Auto draws the status line only where it cannot land among the report's lines: stderr on a
// terminal that can move its cursor, and stdout on a terminal, in a regular file or in
// /dev/null. Stdout on a pipe may lead to `tee` or `less` writing to the same terminal.
// Shown and Hidden decide alone.
bool StatusLineWanted(ProgressChoice choice);
