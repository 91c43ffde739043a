// The user's ways of stopping a console program, turned into a request to
// stop the run: Ctrl+C, Ctrl+Break and closing the console window on
// Windows, SIGINT and SIGTERM on POSIX. The first request closes the host
// call gate, so the run ends at its next host call. A second one ends the
// process at once, for a host that no longer answers.
#pragma once

// `stoppedExitValue` is what the process exits with when it is ended at once.
void InstallStopHandlers(int stoppedExitValue) noexcept;

// Puts back the handling the process had; a close of the console window that
// is waiting for the run learns that it is over.
void RemoveStopHandlers() noexcept;
