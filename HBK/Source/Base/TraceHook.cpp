/*
 * Formats trace lines and sends them to the console, a list in memory and a log file, as the flags
 * say. The free functions fetch the one shared object through TraceHook::Get and do nothing, or
 * return a neutral value, once it is released. TraceHook::Trace builds the line, writes it to the
 * chosen outputs and then moves the start time on by the time this took. A recursive mutex covers
 * the name, start time, file and kept lines; the flags are atomic and read without it.
 */
#include "Base/TraceHook.h"

#include "Base/AString.h"
#include "Base/Clock.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace VARO {

namespace {

std::atomic<bool> traceReleased{false};

// Releases the trace at process exit; later trace calls see null.
struct TraceHolder
{
    RefPointer<TraceHook> trace = Make<TraceHook>();
    ~TraceHolder()
    {
        // Set before the reference is dropped, so that a trace call made while the object is being
        // destroyed gets null.
        traceReleased.store(true, std::memory_order_release);
        trace = nullptr;
    }
};

String GetProcessName()
{
    const char* name = program_invocation_short_name;
    return DecodeString(TextEncoding::UTF8, name, static_cast<u32>(std::char_traits<char>::length(name)));
}

std::string ToNative(const String& text)
{
    const AString bytes = text.ToUTF8();
    return std::string(bytes.GetData(), bytes.GetLength());
}

// Creates every missing folder of an absolute native path.
bool MakeFolders(const std::string& folder)
{
    // Starting the search at 1 skips the leading slash: "/a/b" tries "/a", then "/a/b", where
    // substr with npos takes the whole path.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// A trace name may not lead out of the "Logs" folder: only its last
// component is used.
String GetFileBaseName(const String& name)
{
    const u32 slash = name.ReverseFind(u'/');
    String base = slash == String::npos ? name : name.SubString(slash + 1);
    if (base.IsEmpty() || base == String(".") || base == String(".."))
        return GetProcessName();
    return base;
}

void WriteAll(int descriptor, const char* bytes, size_t count)
{
    // write may take only part of the bytes or be interrupted by a signal, so the loop sends the
    // rest; another failure drops the remainder silently.
    while (count > 0)
    {
        const ssize_t written = write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

} // namespace

RefPointer<TraceHook> TraceHook::Get()
{
    // Checked before the static is touched, since the holder may already be destroyed.
    if (traceReleased.load(std::memory_order_acquire))
        return RefPointer<TraceHook>();
    static TraceHolder holder;
    return holder.trace;
}

TraceHook::TraceHook() : startTime(Clock::NowMilliseconds()), name(GetProcessName())
{
}

TraceHook::~TraceHook()
{
    CloseFile();
}

void TraceHook::Trace(const String& text, bool withElapsed)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const u64 now = withElapsed ? Clock::NowMilliseconds() : 0;
    String line = MakeLine(text, withElapsed, now);
    const u32 currentFlags = GetFlags();
    if (currentFlags & kTraceToConsole)
        WriteToConsole(line, withElapsed);
    if (currentFlags & kTraceKeepLines)
    {
        line += "\r\n";
        keptLines.Append(line);
    }
    if (currentFlags & kTraceToFile)
        WriteToFile(line, withElapsed);
    if (withElapsed)
    {
        // Takes tracing time out of later elapsed values: with start 200, now 1000 and after 1003,
        // the start becomes 203, and a line at 1003 again shows 800.
        const u64 after = Clock::NowMilliseconds();
        if (after > now)
            startTime += after - now;
    }
}

String TraceHook::MakeLine(const String& text, bool withElapsed, u64 now) const
{
    if (!withElapsed)
        return text;
    String line("Elapsed(");
    // The unsigned difference would wrap to a huge number if the start lay after now.
    line.Append(static_cast<u64>(now > startTime ? now - startTime : 0));
    line += ") ";
    line += text;
    return line;
}

void TraceHook::WriteToConsole(const String& line, bool withElapsed)
{
    // Timed lines get a newline and go unbuffered to standard error; plain text goes to standard
    // output as it is, so several calls can build up one line.
    if (withElapsed)
    {
        std::string bytes = ToNative(line);
        bytes += '\n';
        WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
        return;
    }
    const AString ascii = line.ToAString();
    std::fwrite(ascii.GetData(), 1, ascii.GetLength(), stdout);
    std::fflush(stdout);
}

void TraceHook::WriteToFile(const String& line, bool withElapsed)
{
    // The file is opened by the first line that needs it; after a failed open this line is not
    // written to the file, and the next one tries again.
    if (fileDescriptor < 0 && !OpenFile())
        return;
    std::string bytes = ToNative(line);
    if (withElapsed)
        bytes += '\n';
    WriteAll(fileDescriptor, bytes.data(), bytes.size());
}

bool TraceHook::OpenFile()
{
    const std::string folder = ToNative(Platform::Get().GetLogsFolder());
    if (folder.empty() || !MakeFolders(folder))
        return false;
    const std::string path = folder + "/" + ToNative(GetFileBaseName(name)) + ".log";
    // Append mode keeps what is already in a log of the same name; O_CLOEXEC closes the descriptor
    // in programs started by exec.
    fileDescriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fileDescriptor >= 0;
}

void TraceHook::CloseFile()
{
    if (fileDescriptor >= 0)
        close(fileDescriptor);
    fileDescriptor = -1;
}

void TraceHook::SetName(const String& newName)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const String wanted = newName.IsEmpty() ? GetProcessName() : newName;
    if (wanted.EqualsNoCase(name))
        return;
    name = wanted;
    // The next line for the file then opens the one with the new name.
    CloseFile();
}

String TraceHook::GetName() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return name;
}

String& TraceHook::GetLog()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The joined text goes back into the list as its single entry, so a second call returns it
    // followed by newer lines. The returned member is rewritten by the next call.
    joinedLog.Clear();
    for (const String& line : keptLines)
        joinedLog += line;
    keptLines.Clear();
    keptLines.Append(joinedLog);
    return joinedLog;
}

void TraceHook::RestartElapsed()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    startTime = Clock::NowMilliseconds();
}

void Trace(const String& text, bool withElapsed)
{
    if (const RefPointer<TraceHook> trace = TraceHook::Get())
        trace->Trace(text, withElapsed);
}

void TraceVerbose(const String& text, bool withElapsed)
{
    if ((GetTraceFlags() & kTraceVerbose) != 0)
        Trace(text, withElapsed);
}

u32 GetTraceFlags()
{
    const RefPointer<TraceHook> trace = TraceHook::Get();
    return trace ? trace->GetFlags() : 0;
}

void SetTraceFlags(u32 flags)
{
    if (const RefPointer<TraceHook> trace = TraceHook::Get())
        trace->SetFlags(flags);
}

void SetTraceName(const String& name)
{
    if (const RefPointer<TraceHook> trace = TraceHook::Get())
        trace->SetName(name);
}

String& GetTraceLog()
{
    static String empty;
    const RefPointer<TraceHook> trace = TraceHook::Get();
    return trace ? trace->GetLog() : empty;
}

} // namespace VARO
