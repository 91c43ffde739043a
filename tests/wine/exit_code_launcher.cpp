// Runs a program and writes its full 32-bit exit value to a file. A Linux
// shell that starts a Windows program under Wine sees only the low 8 bits of
// the exit code, and Quillfen's exit value is a whole HRESULT.
//
//   exit-code-launcher.exe [--title-log <file>] [--stop-on-request]
//                          <exit-value-file> <program> [arguments...]
//
// The program inherits the launcher's standard streams, so its output is
// exactly what it wrote. The file receives e.g. "0x80004005".
//
// On a console the launcher can also watch and stop the program as a user
// would. --title-log sets a known title, then writes every title the console
// shows, with the milliseconds since the program started, until a moment
// after it has ended. --stop-on-request sends a real console control event
// to every process on the console each time lumora-host.exe asks for one
// (a "stop" fault of its catalog), and tells the host once it is sent.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Quotes one argument so that the C runtime's command-line parser gives it
// back unchanged (backslashes count only when they precede a quote).
std::wstring QuoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

bool WriteExitValue(const wchar_t* path, DWORD value)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "0x%08lX\n", static_cast<unsigned long>(value));
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr) &&
                    written == static_cast<DWORD>(length);
    CloseHandle(file);
    return ok;
}

constexpr wchar_t kTitleBefore[] = L"quillfen-test: the title before the run";

std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                                           static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return bytes;
}

// Writes each title the console shows, polled every 20 ms, until `done`.
void LogTitles(const wchar_t* path, const std::atomic<bool>& done)
{
    FILE* log = _wfopen(path, L"wb");
    if (!log) return;
    const DWORD started = GetTickCount();
    std::wstring last = L"\1";
    std::vector<wchar_t> title(4096);
    for (bool finished = false; !finished;) {
        finished = done.load();
        const DWORD length = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
        const std::wstring now(title.data(), length);
        if (now != last) {
            std::fprintf(log, "%lu\t%s\n", static_cast<unsigned long>(GetTickCount() - started), Utf8(now).c_str());
            std::fflush(log);
            last = now;
        }
        Sleep(20);
    }
    std::fclose(log);
}

// The launcher outlives the events it sends; a handler, not SetConsoleCtrlHandler(NULL, TRUE), which the
// program would inherit.
BOOL WINAPI IgnoreControl(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

// Waits for the program, meanwhile sending every console control event the host asks for.
void WaitSendingStops(HANDLE process)
{
    const HANDLE sent = CreateEventW(nullptr, FALSE, FALSE, L"Local\\lumora-host-stop-sent");
    const HANDLE waits[] = {process, CreateEventW(nullptr, FALSE, FALSE, L"Local\\lumora-host-asks-ctrl-c"),
                            CreateEventW(nullptr, FALSE, FALSE, L"Local\\lumora-host-asks-ctrl-break"),
                            CreateEventW(nullptr, FALSE, FALSE, L"Local\\lumora-host-asks-ctrl-c-twice")};
    for (;;) {
        const DWORD which = WaitForMultipleObjects(4, waits, FALSE, INFINITE);
        if (which <= WAIT_OBJECT_0 || which > WAIT_OBJECT_0 + 3) break;
        const DWORD event = which == WAIT_OBJECT_0 + 2 ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
        // Wine now and then refuses an event with ERROR_INVALID_HANDLE and
        // takes it a moment later; the host holds its call until `sent`.
        bool delivered = GenerateConsoleCtrlEvent(event, 0);
        for (int attempt = 1; attempt < 20 && !delivered; ++attempt) {
            Sleep(50);
            delivered = GenerateConsoleCtrlEvent(event, 0);
        }
        if (!delivered)
            std::fprintf(stderr, "exit-code-launcher: cannot send console event %lu (error %lu)\n",
                         static_cast<unsigned long>(event), static_cast<unsigned long>(GetLastError()));
        if (which == WAIT_OBJECT_0 + 3) {
            Sleep(100);
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        }
        SetEvent(sent);
    }
    for (int i = 1; i < 4; ++i) CloseHandle(waits[i]);
    CloseHandle(sent);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const wchar_t* titleLog = nullptr;
    bool stopOnRequest = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::wstring option = argv[first];
        if (option == L"--title-log" && first + 1 < argc) titleLog = argv[++first];
        else if (option == L"--stop-on-request") stopOnRequest = true;
        else break;
    }
    if (argc - first < 2) {
        std::fputs("usage: exit-code-launcher.exe [--title-log <file>] [--stop-on-request] <exit-value-file> "
                   "<program> [arguments...]\n",
                   stderr);
        return 2;
    }
    argv += first - 1;
    argc -= first - 1;
    std::wstring commandLine = QuoteArgument(argv[2]);
    for (int i = 3; i < argc; ++i) commandLine += L" " + QuoteArgument(argv[i]);
    if (stopOnRequest) SetConsoleCtrlHandler(IgnoreControl, TRUE);
    if (titleLog) SetConsoleTitleW(kTitleBefore);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // Wine now and then fails to create a process with an internal error that
    // is gone a moment later; any other failure is the program's own.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::wstring attemptLine = commandLine;  // CreateProcessW may write into it
        if (CreateProcessW(argv[2], &attemptLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR) break;
        Sleep(200);
    }
    if (error != ERROR_SUCCESS) {
        std::fprintf(stderr, "exit-code-launcher: cannot start the program (error %lu)\n",
                     static_cast<unsigned long>(error));
        return 3;
    }
    std::atomic<bool> titlesDone{false};
    std::thread titles;
    if (titleLog) titles = std::thread(LogTitles, titleLog, std::cref(titlesDone));
    if (stopOnRequest) WaitSendingStops(process.hProcess);
    WaitForSingleObject(process.hProcess, INFINITE);
    if (titles.joinable()) {
        Sleep(300);  // the title the console is left with
        titlesDone = true;
        titles.join();
    }
    DWORD exitValue = 0;
    const bool known = GetExitCodeProcess(process.hProcess, &exitValue) != 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!known || !WriteExitValue(argv[1], exitValue)) {
        std::fputs("exit-code-launcher: cannot record the exit value\n", stderr);
        return 4;
    }
    return 0;
}
