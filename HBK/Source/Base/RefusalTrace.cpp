/*
 * Builds the trace line piece by piece; the overload for narrow text converts its reason and calls
 * the other one.
 */
#include "Base/RefusalTrace.h"

#include "Base/TraceHook.h"

namespace VARO {

void TraceRefusal(const char* reader, const String& path, const char* reason)
{
    TraceRefusal(reader, path, String(reason));
}

void TraceRefusal(const char* reader, const String& path, const String& reason)
{
    String line(reader);
    line += ": Could not read \"";
    line += path;
    line += "\": ";
    line += reason;
    Trace(line);
}

} // namespace VARO
