#pragma once

#include "Base/String.h"

namespace VARO {

// Says in the trace log, in one line, why a reader refused its input:
// "<reader>: Could not read "<path>": <reason>". The path is empty for input
// that came from memory.
void TraceRefusal(const char* reader, const String& path, const String& reason);
void TraceRefusal(const char* reader, const String& path, const char* reason);

// The same for a file of the storage tree, named by its full path; null for
// input that came from memory.
template <class StorageElement>
void TraceRefusal(const char* reader, StorageElement* element, const char* reason)
{
    TraceRefusal(reader, element != nullptr ? element->GetName(true) : String(), reason);
}

} // namespace VARO
