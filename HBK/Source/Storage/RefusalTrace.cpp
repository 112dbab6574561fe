#include "Storage/RefusalTrace.h"

#include "Base/TraceHook.h"
#include "Storage/DirectoryElement.h"

namespace VARO {

void TraceRefusal(const char* reader, DirectoryElement* element, const char* reason)
{
    TraceRefusal(reader, element != nullptr ? element->GetName(true) : String(), reason);
}

void TraceRefusal(const char* reader, const String& path, const char* reason)
{
    String line(reader);
    line += ": Could not read \"";
    line += path;
    line += "\": ";
    line += reason;
    Trace(line);
}

} // namespace VARO
