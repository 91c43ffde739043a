// The console writer: takes UTF-16 lines and writes each one, whole and
// flushed, before the next host call is made. A stream that fails once stays
// failed and drops every later line, while the run goes on.
#pragma once

#include "platform/com.h"

#include <cstddef>

enum class ConsoleStream { Output, Error };

// Throws std::bad_alloc when the line cannot be converted for lack of memory.
void WriteConsoleLine(ConsoleStream stream, const WideString& line);

// True once a write to the stream has failed.
bool ConsoleStreamFailed(ConsoleStream stream) noexcept;

#ifndef _WIN32
// Writes all of `length` bytes to the descriptor, in as many parts as it
// takes; false once a write fails. Only async-signal-safe calls, so a signal
// handler may use it too.
bool WriteAllToDescriptor(int fd, const char* bytes, std::size_t length) noexcept;
#endif
