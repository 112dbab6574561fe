#include "Resources/XMLDOMNode.h"

namespace VARO {

namespace {

const char* const LineEnd = "\r\n";

void AppendTabs(String& out, u32 count)
{
    out.Append(count, u'\t');
}

} // namespace

XMLDOMNode::XMLDOMNode(const String& name) : name(name) {}

void XMLDOMNode::SetAttribute(const String& attributeName, const String& value)
{
    for (Attribute& attribute : attributes)
    {
        if (attribute.first == attributeName)
        {
            attribute.second = value;
            return;
        }
    }
    attributes.Append(Attribute{attributeName, value});
}

bool XMLDOMNode::GetAttribute(const String& attributeName, String& value) const
{
    for (const Attribute& attribute : attributes)
    {
        if (attribute.first == attributeName)
        {
            value = attribute.second;
            return true;
        }
    }
    return false;
}

void XMLDOMNode::AddChild(XMLDOMNode* child)
{
    children.Append(RefPointer<XMLDOMNode>(child));
    child->parent = this;
}

XMLDOMNode* XMLDOMNode::FindChild(const String& childName) const
{
    for (const RefPointer<XMLDOMNode>& child : children)
    {
        if (child->name == childName)
            return child.Get();
    }
    return nullptr;
}

String XMLDOMNode::GetText() const
{
    String text;
    text.Join(u'\n', textLines);
    return text;
}

void XMLDOMNode::SetText(const String& text)
{
    textLines.Clear();
    BasicArray<String> pieces;
    text.Split(u'\n', pieces);
    for (String& piece : pieces)
    {
        piece.Trim();
        if (!piece.IsEmpty())
            textLines.Append(piece);
    }
}

void XMLDOMNode::RemoveContent()
{
    name.Clear();
    attributes.Clear();
    children.Clear();
    textLines.Clear();
}

// The parser folds line breaks and tabs inside attribute values into spaces
// and CR into LF everywhere, so these go out as character references to come
// back unchanged.
void XMLDOMNode::AppendEscapedAttributeValue(String& out, const String& value)
{
    String escaped = value.EscapeXML();
    escaped.ReplaceAll(String(u"\t"), String("&#9;"));
    escaped.ReplaceAll(String(u"\n"), String("&#10;"));
    escaped.ReplaceAll(String(u"\r"), String("&#13;"));
    out.Append(escaped);
}

void XMLDOMNode::AppendEscapedText(String& out, const String& text)
{
    String escaped = text.EscapeXML();
    escaped.ReplaceAll(String(u"\r"), String("&#13;"));
    out.Append(escaped);
}

bool XMLDOMNode::Write(String& out, u32 indent) const
{
    if (name.IsEmpty())
        return false;
    AppendTabs(out, indent);
    out.Append(u'<');
    out.Append(name);
    for (const Attribute& attribute : attributes)
    {
        out.Append(u' ');
        out.Append(attribute.first);
        out.Append("=\"");
        AppendEscapedAttributeValue(out, attribute.second);
        out.Append(u'"');
    }
    if (children.IsEmpty() && textLines.IsEmpty())
    {
        out.Append("/>");
        out.Append(LineEnd);
        return true;
    }
    if (children.IsEmpty() && textLines.GetSize() == 1)
    {
        out.Append(u'>');
        AppendEscapedText(out, textLines[0]);
        out.Append("</");
        out.Append(name);
        out.Append(u'>');
        out.Append(LineEnd);
        return true;
    }
    out.Append(u'>');
    out.Append(LineEnd);
    for (const RefPointer<XMLDOMNode>& child : children)
    {
        if (!child->Write(out, indent + 1))
            return false;
    }
    for (const String& line : textLines)
    {
        AppendTabs(out, indent + 1);
        AppendEscapedText(out, line);
        out.Append(LineEnd);
    }
    AppendTabs(out, indent);
    out.Append("</");
    out.Append(name);
    out.Append(u'>');
    out.Append(LineEnd);
    return true;
}

} // namespace VARO
