#pragma once

#include "Base/String.h"

namespace VARO {

// Whether `name` may stand as an element or attribute name in a document that our XML
// reader reads back: a writer that let another name through would leave a file that
// cannot be opened again.
bool IsXMLName(const String& name);

} // namespace VARO
