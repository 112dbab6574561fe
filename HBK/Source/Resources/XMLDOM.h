#pragma once

#include "Base/AString.h"
#include "Resources/XMLDOMNode.h"

namespace VARO {

class File;
class Path;

// An XML document read with expat and written back as text. The document is
// its own root element.
class XMLDOM : public XMLDOMNode
{
public:
    // Deeper documents are refused: releasing a tree recurses once per level.
    static constexpr u32 MaximumDepth = 1024;

    XMLDOM() = default;
    explicit XMLDOM(const String& rootName);

    // Builds the tree under this root from the whole UTF-8 (or declared)
    // text. On failure the root is left without name, attributes, children
    // and text.
    [[nodiscard]] bool Parse(const AString& text);
    // False, document unchanged, when the file cannot be read.
    [[nodiscard]] bool Load(const Path& path);
    [[nodiscard]] bool Load(File* file);

    // The declaration line and the root, UTF-8 without a byte-order mark.
    // False, `out` untouched, when an element or attribute name is not an XML name
    // (the trace says which).
    [[nodiscard]] bool ToUTF8(AString& out) const;
    // Truncates the file and writes the text.
    [[nodiscard]] bool Save(File* file) const;
    // Writes beside the target and replaces it only when everything was
    // written, so a failure leaves the old file as it was.
    [[nodiscard]] bool Save(const Path& path) const;

private:
    class ParseContext;

    // `source` names the file in the refusal line; empty for text from memory.
    [[nodiscard]] bool ParseFrom(const AString& text, const String& source);
    // Traces why the document was refused; false.
    static bool Refuse(const String& source, const String& reason);
};

} // namespace VARO
