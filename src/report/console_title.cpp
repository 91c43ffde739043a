#include "report/console_title.h"

#include "platform/com.h"
#include "report/console_writer.h"

#include <atomic>

#ifdef _WIN32
#include <mutex>
#include <vector>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> g_open{false};

#ifdef _WIN32

// The title is set from the watcher and put back from a console control
// handler's thread; the lock keeps a late title from landing after it.
std::mutex g_titleLock;
std::wstring g_savedTitle;

#else

// A terminal keeps a stack of titles: the run pushes the one it found, and
// popping it puts it back, without ever having to read it.
constexpr char kPushTitle[] = "\x1b[22;0t";
constexpr char kPopTitle[] = "\x1b[23;0t";
int g_terminal = -1;

#endif

}  // namespace

#ifdef _WIN32

bool OpenConsoleTitle() noexcept
{
    // CONOUT$ opens only in a process that has a console, whatever its
    // standard streams are redirected to.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    CloseHandle(console);
    try {
        std::vector<wchar_t> title(32768, L'\0');
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
        if (length == 0 && GetLastError() != ERROR_SUCCESS) return false;
        const std::lock_guard<std::mutex> lock(g_titleLock);
        g_savedTitle.assign(title.data());
    } catch (...) {
        return false;  // without memory for the old title, the title is left alone
    }
    g_open = true;
    return true;
}

void SetConsoleTitleText(const std::string& ascii) noexcept
{
    try {
        const std::wstring wide(ascii.begin(), ascii.end());
        const std::lock_guard<std::mutex> lock(g_titleLock);
        if (g_open) SetConsoleTitleW(wide.c_str());
    } catch (...) {
        // A title that cannot be made is a title not shown.
    }
}

void RestoreConsoleTitle() noexcept
{
    try {
        const std::lock_guard<std::mutex> lock(g_titleLock);
        if (g_open.exchange(false)) SetConsoleTitleW(g_savedTitle.c_str());
    } catch (...) {
        // The lock cannot fail between threads of one process in practice.
    }
}

void CloseConsoleTitle() noexcept { RestoreConsoleTitle(); }

#else

bool OpenConsoleTitle() noexcept
{
    if (!isatty(STDERR_FILENO)) return false;
    g_terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (g_terminal < 0) return false;
    if (!WriteAllToDescriptor(g_terminal, kPushTitle, sizeof kPushTitle - 1)) {
        close(g_terminal);
        g_terminal = -1;
        return false;
    }
    g_open = true;
    return true;
}

void SetConsoleTitleText(const std::string& ascii) noexcept
{
    if (!g_open.load()) return;
    try {
        const std::string sequence = "\x1b]0;" + ascii + "\x07";
        WriteAllToDescriptor(g_terminal, sequence.data(), sequence.size());
    } catch (...) {
        // A title that cannot be made is a title not shown.
    }
}

void RestoreConsoleTitle() noexcept
{
    // Only async-signal-safe calls: a second Ctrl+C ends the process from
    // its signal handler through here.
    if (g_open.exchange(false)) WriteAllToDescriptor(g_terminal, kPopTitle, sizeof kPopTitle - 1);
}

void CloseConsoleTitle() noexcept
{
    RestoreConsoleTitle();
    if (g_terminal >= 0) close(g_terminal);
    g_terminal = -1;
}

#endif
