// Starting a thread that nobody joins: the worker of a run, which ends on its own.
#pragma once

// Starts `work(nullptr)` on a thread of its own; false when the system refused the thread.
// On Windows the thread comes from _beginthreadex: a detached std::thread of mingw-w64's
// threads library was seen, under Wine, to be started without ever running.
bool StartDetachedThread(unsigned (*work)(void*));
