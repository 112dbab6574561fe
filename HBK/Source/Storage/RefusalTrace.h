#pragma once

#include "Base/String.h"

namespace VARO {

class DirectoryElement;

// Says in the trace log why a reader refused a file:
// "<reader>: Could not read "<path of element>": <reason>".
void TraceRefusal(const char* reader, DirectoryElement* element, const char* reason);
void TraceRefusal(const char* reader, const String& path, const char* reason);

} // namespace VARO
