#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <atomic>
#include <mutex>

namespace VARO {

// Output switches of the trace log.
enum TraceFlag : u32
{
    kTraceToConsole = 1,
    kTraceToFile = 2,
    kTraceVerbose = 4,
    kTraceKeepLines = 8,
};

// The process-wide trace log. A line can carry the milliseconds elapsed since
// the trace started (time spent tracing excluded) and goes, by flag, to
// standard error, to "<name>.log" in the user's "Logs" folder, and to a list
// kept in memory.
class TraceHook : public Object
{
public:
    // The trace object, made on first use; null once it was released at
    // process exit.
    static RefPointer<TraceHook> Get();

    TraceHook();
    ~TraceHook() override;
    TraceHook(const TraceHook&) = delete;
    TraceHook& operator=(const TraceHook&) = delete;

    void Trace(const String& text, bool withElapsed);

    u32 GetFlags() const { return flags.load(std::memory_order_relaxed); }
    void SetFlags(u32 newFlags) { flags.store(newFlags, std::memory_order_relaxed); }

    // An empty name means the process name. A name that differs only in case
    // keeps the current name and file.
    void SetName(const String& newName);
    String GetName() const;

    // The kept lines joined; the list then holds just that text.
    String& GetLog();

    // Elapsed times count from now on (tests).
    void RestartElapsed();

private:
    String MakeLine(const String& text, bool withElapsed, u64 now) const;
    void WriteToConsole(const String& line, bool withElapsed);
    void WriteToFile(const String& line, bool withElapsed);
    bool OpenFile();
    void CloseFile();

    std::atomic<u32> flags{kTraceToConsole};
    u64 startTime = 0;
    int fileDescriptor = -1;
    mutable std::recursive_mutex mutex;
    String name;
    BasicArray<String> keptLines;
    String joinedLog;
};

// The trace calls of the program; they do nothing after process exit began.
void Trace(const String& text, bool withElapsed = true);
// Traces only when kTraceVerbose is set.
void TraceVerbose(const String& text, bool withElapsed = true);
u32 GetTraceFlags();
void SetTraceFlags(u32 flags);
void SetTraceName(const String& name);
String& GetTraceLog();

} // namespace VARO
