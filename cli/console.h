// The standard streams as the platform presents them: whether they are a terminal, its width,
// and writing text that may hold any UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>

// Called once before anything is written. On Windows: stdout and stderr in binary mode, so that
// lines end in "\n" as on Linux, and escape sequences turned on for a console stderr.
void PrepareStreams();

// True when the stream (stdout or stderr) is a terminal.
bool StreamIsTerminal(std::FILE* stream);

// True when stderr is a terminal that takes the status line's carriage return and erase escape:
// not a "dumb" one, which would print them as they stand.
bool StderrTakesStatusLine();

// True when stdout is a terminal, a regular file or the null device: a status line on stderr
// cannot land among the report's lines there, as it can on a pipe to `tee` or `less`.
bool StdoutLeavesTheScreenAlone();

// The path of the regular file that stdout writes to, as the system names it; false when stdout
// is no regular file or its path cannot be told (a file since removed).
bool StdoutFilePath(char* path, std::size_t capacity);
// The same for the file stdin reads from.
bool StdinFilePath(char* path, std::size_t capacity);

// True when `path` leads to what stdout writes to (the same device and inode: a pipe, a
// terminal, a file), as /dev/stdout does: a list named so is written as "-" is.
bool IsStdout(const char* path);

// The width of the terminal on stderr; 80 when it cannot be told.
int TerminalColumns();

// Writes UTF-8 text to the stream: as bytes on a pipe or a file; on a Windows console as the
// characters they spell (WriteConsoleW), since a console does not take UTF-8 bytes by default.
// False when the text could not be written.
bool WriteText(std::FILE* stream, const char* text, std::size_t length);
