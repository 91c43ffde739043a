/*
 * Appends trace lines either to an in-memory list or to a file that is opened on the first line
 * and kept open until destruction. A file that will not open is reported once, and later lines are
 * dropped.
 */
#include "model/host_trace.h"

#include "model/file_system.h"

#include <cerrno>
#include <cstring>

CHostTrace::~CHostTrace()
{
    if (m_stream) std::fclose(m_stream);
}

void CHostTrace::WriteCall(const std::string& label, const char* operation, std::optional<LONG> position)
{
    if (!IsOn()) return;
    std::string line;
    // 14 leaves room for the space, both parentheses and the 11 characters of the longest LONG,
    // such as -2147483648.
    line.reserve(label.size() + std::strlen(operation) + 14);
    line += label;
    line += ' ';
    line += operation;
    if (position) {
        line += '(';
        line += std::to_string(*position);
        line += ')';
    }
    WriteLine(line);
}

void CHostTrace::WriteLine(const std::string& line)
{
    if (m_inMemory) {
        m_lines.push_back(line);
        return;
    }
    if (!m_file || m_broken) return;
    if (!m_stream) {
        // Opened in append mode, so lines already in the file stay ahead of this run's.
        m_stream = OpenFile(*m_file, "ab");
        if (!m_stream) {
            m_broken = true;
            ReportHostProblem(*m_file, "cannot open the trace file: ", std::strerror(errno));
            return;
        }
    }
    std::fwrite(line.data(), 1, line.size(), m_stream);
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
}
