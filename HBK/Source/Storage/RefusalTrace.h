#pragma once

#include "Base/RefusalTrace.h"

namespace VARO {

class DirectoryElement;

// The refusal line for a file of the storage tree, named by its full path.
void TraceRefusal(const char* reader, DirectoryElement* element, const char* reason);

} // namespace VARO
