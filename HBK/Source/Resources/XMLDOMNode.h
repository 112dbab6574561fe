#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// One element of an XML tree: name, attributes in insertion order, child
// elements and the element's text as trimmed, non-empty lines.
class XMLDOMNode : public virtual Object
{
public:
    using Attribute = Pair<String, String>;

    explicit XMLDOMNode(const String& name = String());

    const String& GetName() const { return name; }
    void SetName(const String& newName) { name = newName; }

    // Names compare exactly; an existing attribute keeps its position.
    void SetAttribute(const String& attributeName, const String& value);
    bool GetAttribute(const String& attributeName, String& value) const;
    const BasicArray<Attribute>& GetAttributes() const { return attributes; }

    // Does not detach the child from an earlier parent.
    void AddChild(XMLDOMNode* child);
    XMLDOMNode* FindChild(const String& childName) const;
    const BasicArray<RefPointer<XMLDOMNode>>& GetChildren() const { return children; }
    // Uncounted; null for the root and for elements made by parsing.
    XMLDOMNode* GetParent() const { return parent; }

    // The lines joined by LF.
    String GetText() const;
    void SetText(const String& text);
    const BasicArray<String>& GetTextLines() const { return textLines; }

    // Appends the element and its subtree at `indent` tabs, lines ending in
    // CR LF. False at the first element without a name.
    bool Write(String& out, u32 indent) const;

protected:
    void RemoveContent();

private:
    friend class XMLDOM;

    static void AppendEscapedAttributeValue(String& out, const String& value);
    static void AppendEscapedText(String& out, const String& text);

    String name;
    BasicArray<Attribute> attributes;
    BasicArray<RefPointer<XMLDOMNode>> children;
    XMLDOMNode* parent = nullptr;
    BasicArray<String> textLines;
};

} // namespace VARO
