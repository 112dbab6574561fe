/*
 * Forwards to the TraceRefusal that takes a name, passing an empty one for a null element.
 */
#include "Storage/RefusalTrace.h"

#include "Storage/DirectoryElement.h"

namespace VARO {

void TraceRefusal(const char* reader, DirectoryElement* element, const char* reason)
{
    TraceRefusal(reader, element != nullptr ? element->GetName(true) : String(), reason);
}

} // namespace VARO
