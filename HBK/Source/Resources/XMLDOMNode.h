#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Resources/XMLDOMNodeArena.h"

#include <cstddef>
#include <string>

namespace VARO {

// One element of an XML tree: name, attributes in insertion order, child
// elements and the element's text as trimmed, non-empty lines.
class XMLDOMNode : public virtual Object
{
public:
    // Parsed elements come from their document's arena, others stand alone.
    static void* operator new(std::size_t size) { return XMLDOMNodeArena::AllocateAlone(size); }
    static void operator delete(void* memory) { XMLDOMNodeArena::Free(memory); }

    using Attribute = Pair<String, String>;

    // What a write had to replace: how many characters, and the first.
    struct Replacements
    {
        u32 count = 0;
        UniChar first = 0;
    };

    explicit XMLDOMNode(const String& elementName = String());

    const String& GetName() const { return name; }
    void SetName(const String& newName) { name = newName; }

    // Names compare exactly; an existing attribute keeps its position.
    void SetAttribute(const String& attributeName, const String& value);
    bool GetAttribute(const String& attributeName, String& value) const;
    const BasicArray<Attribute>& GetAttributes() const { return attributes; }

    // Does not detach the child from an earlier parent.
    void AddChild(XMLDOMNode* child);
    // Puts the child in the place of the one at the index, which it drops.
    void ReplaceChild(u32 index, XMLDOMNode* child);
    XMLDOMNode* FindChild(const String& childName) const;
    const BasicArray<RefPointer<XMLDOMNode>>& GetChildren() const { return children; }
    // Uncounted; null for the root and for elements made by parsing.
    XMLDOMNode* GetParent() const { return parent; }

    // The lines joined by LF.
    String GetText() const;
    void SetText(const String& text);
    // Keeps the text as one line exactly as given, edge blanks and line feeds included, for
    // readers that honour xml:space; an empty text leaves no line.
    void SetTextVerbatim(const String& text);
    const BasicArray<String>& GetTextLines() const { return textLines; }

    // Appends the element and its subtree at `indent` tabs, lines ending in
    // CR LF. False at the first element or attribute name that is not an XML
    // name (the trace says which). Characters that XML
    // cannot hold in values and text are written as U+FFFD, with a trace line.
    [[nodiscard]] bool Write(String& out, u32 indent) const;

protected:
    void RemoveContent();
    // As `Write`, into UTF-16 units; counts the characters it replaced.
    [[nodiscard]] bool WriteUnits(std::u16string& out, u32 indent, Replacements& replaced) const;
    void TraceReplaced(const Replacements& replaced) const;
    // About the units `WriteUnits` appends, for one allocation up front.
    size_t EstimateUnits(u32 indent) const;

private:
    static void* operator new(std::size_t size, XMLDOMNodeArena& arena) { return arena.Allocate(size); }
    static void operator delete(void* memory, XMLDOMNodeArena&) { XMLDOMNodeArena::Free(memory); }

    friend class XMLDOM;

    // Parsed names are unique already (the parser refuses a repeated one),
    // so only the first `earlierCount` attributes, those from before the
    // parse, can hold the name.
    void SetParsedAttribute(Attribute&& attribute, u32 earlierCount);
    void AppendEndTag(std::u16string& out) const;

    String name;
    BasicArray<Attribute> attributes;
    BasicArray<RefPointer<XMLDOMNode>> children;
    XMLDOMNode* parent = nullptr;
    BasicArray<String> textLines;
};

} // namespace VARO
