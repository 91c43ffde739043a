// The title of the console the process runs in: what the user sees on the
// window, or on the tab in a terminal with tabs. A run takes it over while it
// works and puts back what it found.
#pragma once

#include <string>

// Saves the title the console has; false when the process has no console
// (POSIX: when standard error is not a terminal). Call once, before the rest.
bool OpenConsoleTitle() noexcept;

// Shows `ascii` as the title. Never throws; a console that refuses simply
// keeps its old title.
void SetConsoleTitleText(const std::string& ascii) noexcept;

// Puts back the title that OpenConsoleTitle found. Safe in a signal handler
// and from any thread; once it has run, SetConsoleTitleText does nothing.
void RestoreConsoleTitle() noexcept;

// Puts the title back and lets go of the console; not for a signal handler.
void CloseConsoleTitle() noexcept;
