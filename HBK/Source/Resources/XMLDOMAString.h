#pragma once

#include "Resources/XMLDOMNodeAString.h"

namespace VARO {

class File;
class Path;
class XMLDOMNodeAStringTester;

// A read-only XML document for bulk reading; the document is its own root.
// A tester may cut the parse short after the root element's start tag.
class XMLDOMAString : public XMLDOMNodeAString
{
public:
    static constexpr u32 MaximumDepth = 1024;

    // On failure (malformed text, a refusing tester) the root is emptied.
    [[nodiscard]] bool Parse(const AString& text, XMLDOMNodeAStringTester* tester);
    [[nodiscard]] bool Load(const Path& path, XMLDOMNodeAStringTester* tester);
    [[nodiscard]] bool Load(File* file, XMLDOMNodeAStringTester* tester);

private:
    class ParseContext;
};

} // namespace VARO
