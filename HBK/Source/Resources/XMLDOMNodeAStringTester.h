#pragma once

#include "Base/Object.h"

namespace VARO {

class XMLDOMNodeAString;

// Looks at the root element of a document being parsed (its name and
// attributes are set, nothing below it yet) and decides whether the rest is
// parsed.
class XMLDOMNodeAStringTester : public virtual Object
{
public:
    virtual bool Test(XMLDOMNodeAString* root) = 0;
};

} // namespace VARO
