#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class XMLDOMNodeAString;

// Looks at the root element of a document being parsed (its name and
// attributes are set, nothing below it yet) and decides whether the rest is
// parsed; then, element by element, whether each belongs in the tree.
class XMLDOMNodeAStringTester : public virtual Object
{
public:
    virtual bool Test(XMLDOMNodeAString* root) = 0;

    // Asked at each start tag below the root with the open elements, from the
    // root (open[0]) to the one that would hold it (open[count - 1]). False
    // leaves the element and everything inside it out of the tree; the text
    // there is still parsed, and refused as anywhere else when it is not well
    // formed or nests too deeply.
    virtual bool Keep(const XMLDOMNodeAString* const* /*open*/, u32 /*count*/, const char* /*name*/) { return true; }
};

} // namespace VARO
