#include "Storage/RefusalTrace.h"

#include "Base/TraceHook.h"
#include "Storage/DirectoryElement.h"

namespace VARO {

void TraceRefusal(const char* reader, DirectoryElement* element, const char* reason)
{
    String line(reader);
    line += ": Could not read \"";
    if (element != nullptr)
        line += element->GetName(true);
    line += "\": ";
    line += reason;
    Trace(line);
}

} // namespace VARO
