/*
 * Lets a test read only the trace text written since an object was made, by remembering the log's
 * length at that moment. The trace flags are replaced meanwhile and put back at the end, so nested
 * objects must go in the reverse order of their making.
 */
#pragma once

#include "Base/AString.h"
#include "Base/TraceHook.h"

#include <string>
#include <vector>

namespace VARO::Testing {

// The trace lines written while it lives.
class TraceLines
{
public:
    TraceLines()
    {
        savedFlags = GetTraceFlags();
        SetTraceFlags(kTraceKeepLines);
        start = GetTraceLog().GetLength();
    }
    ~TraceLines() { SetTraceFlags(savedFlags); }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    std::string Text() const { return GetTraceLog().SubString(start).ToUTF8().GetData(); }
    bool Contains(const std::string& piece) const { return Text().find(piece) != std::string::npos; }
    // The lines without their elapsed-time prefix.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const std::string text = Text();
        std::size_t from = 0;
        while (from < text.size())
        {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(from, end - from);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // "Elapsed(5) Ready" becomes "Ready", so comparisons do not depend on timing. A line
            // without the closing bracket and space stays whole.
            if (line.rfind("Elapsed(", 0) == 0)
            {
                const std::size_t close = line.find(") ");
                if (close != std::string::npos)
                    line = line.substr(close + 2);
            }
            // Drops blank lines, also those that held nothing but the prefix.
            if (!line.empty())
                lines.push_back(line);
            from = end + 1;
        }
        return lines;
    }

private:
    u32 savedFlags = 0;
    u32 start = 0;
};

// The trace lines written while it lives, the verbose ones included.
class VerboseTraceLines : public TraceLines
{
public:
    // The base constructor has already saved the old flags and set kTraceKeepLines; this adds to
    // them, and the base destructor undoes both.
    VerboseTraceLines() { SetTraceFlags(GetTraceFlags() | kTraceVerbose); }
};

} // namespace VARO::Testing
