/*
 * Flushes the C streams, points descriptors 1 and 2 at unlinked temporary files through two
 * CRedirect objects, runs the body, flushes again, puts both descriptors back and reads each file
 * from its start. If the body throws, the destructors put the descriptors back and the exception
 * goes on with nothing returned.
 */
#include "support/console_capture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

// One descriptor pointed at a fresh temporary file; restored on destruction.
class CRedirect {
public:
    explicit CRedirect(int fd) : m_fd(fd)
    {
        char name[] = "/tmp/quillfen-console-XXXXXX";
        m_file = ::mkstemp(name);
        if (m_file < 0) throw std::runtime_error("cannot create a capture file");
        ::unlink(name);
        m_saved = ::dup(fd);
        if (m_saved < 0 || ::dup2(m_file, fd) < 0) throw std::runtime_error("cannot redirect a descriptor");
    }
    CRedirect(const CRedirect&) = delete;
    CRedirect& operator=(const CRedirect&) = delete;
    ~CRedirect()
    {
        Restore();
        ::close(m_file);
    }

    void Restore()
    {
        // m_saved is -1 once restored, so a second call, such as the destructor's after an
        // explicit Restore, does nothing.
        if (m_saved >= 0) {
            ::dup2(m_saved, m_fd);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    std::string Contents() const
    {
        std::string text;
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            // pread reads from offset 0 without moving the offset that descriptor 1 or 2 shares
            // with m_file through dup2.
            const ssize_t got = ::pread(m_file, buffer, sizeof buffer, offset);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            offset += got;
        }
        return text;
    }

private:
    int m_fd;
    int m_file = -1;
    int m_saved = -1;
};

}  // namespace

CCapturedConsole CaptureConsole(const std::function<void()>& body)
{
    // Whatever the test framework buffered must not land in the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    CRedirect out(1);
    CRedirect err(2);
    try {
        body();
    } catch (...) {
        // Text still in the stdio buffers reaches the capture file, not the real console once the
        // destructors restore it.
        std::fflush(stdout);
        std::fflush(stderr);
        throw;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    err.Restore();
    out.Restore();
    return CCapturedConsole{out.Contents(), err.Contents()};
}

CCapturedConsole CaptureCall(const std::function<HRESULT()>& call)
{
    HRESULT hr = E_UNEXPECTED;
    CCapturedConsole console = CaptureConsole([&] { hr = call(); });
    console.hr = hr;
    return console;
}
