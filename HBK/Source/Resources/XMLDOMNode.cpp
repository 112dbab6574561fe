/*
 * Keeps one XML element's name, attributes, children and text lines, and writes the tree below it
 * as indented text. Write, like XMLDOM::ToUTF8, sizes a buffer with EstimateUnits, fills it
 * through the recursive WriteUnits and then reports replaced characters through TraceReplaced. One
 * Replacements record travels down the whole recursion, so a write yields at most one such report.
 * A bad name ends the writing, while a character XML cannot hold is only replaced and counted.
 */
#include "Resources/XMLDOMNode.h"

#include "Base/TraceHook.h"
#include "Resources/XMLName.h"

#include <cstdio>
#include <utility>

namespace VARO {

namespace {

void AppendString(std::u16string& out, const String& text)
{
    out.append(text.GetUTF16(), text.GetLength());
}

void AppendLineEnd(std::u16string& out)
{
    out.append(u"\r\n");
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The units XML 1.0 cannot hold outside a surrogate pair: most C0 controls,
// U+FFFE and U+FFFF.
bool IsForbiddenUnit(char16_t unit)
{
    return (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0xFFFE || unit == 0xFFFF;
}

// One pass over the text: markup characters become entities, characters that
// the parser would fold (line breaks and tabs inside attribute values, CR
// everywhere) become character references, and what XML cannot hold becomes
// U+FFFD.
void AppendEscaped(std::u16string& out, const String& text, bool inAttribute, XMLDOMNode::Replacements& replaced)
{
    const char16_t* units = text.GetUTF16();
    const u32 length = text.GetLength();
    for (u32 i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        switch (unit)
        {
        case u'&':
            out.append(u"&amp;");
            // Continues the for loop, not the switch, so a unit already written skips the
            // surrogate checks below.
            continue;
        case u'<':
            out.append(u"&lt;");
            continue;
        case u'>':
            out.append(u"&gt;");
            continue;
        case u'\'':
            out.append(u"&apos;");
            continue;
        case u'"':
            out.append(u"&quot;");
            continue;
        case u'\r':
            out.append(u"&#13;");
            continue;
        case u'\t':
            if (inAttribute)
                out.append(u"&#9;");
            else
                out.push_back(unit);
            continue;
        case u'\n':
            if (inAttribute)
                out.append(u"&#10;");
            else
                out.push_back(unit);
            continue;
        default:
            break;
        }
        // The pair is tested before the single unit: D83D DE00 (U+1F600) passes through whole and
        // `++i` steps over its second half, while D83D alone falls to the next branch and becomes
        // U+FFFD.
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(units[i + 1]))
        {
            out.push_back(unit);
            out.push_back(units[++i]);
        }
        else if (IsForbiddenUnit(unit) || IsHighSurrogate(unit) || IsLowSurrogate(unit))
        {
            out.push_back(String::ReplacementCharacter);
            // Only the first offending unit is remembered; later ones just raise the count.
            if (replaced.count++ == 0)
                replaced.first = unit;
        }
        else
        {
            out.push_back(unit);
        }
    }
}

// Says why a document is not written: the name would make a file no reader opens.
bool RefuseName(const char* what, const String& name)
{
    String line("XMLDOM: not written: the ");
    line.Append(what);
    line.Append(" name \"");
    // Control characters are shown by their code, so that the line stays one line of text.
    const char16_t* units = name.GetUTF16();
    for (u32 i = 0; i < name.GetLength(); ++i)
    {
        if (units[i] < 0x20)
        {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(units[i]));
            line.Append(code);
        }
        else
            line.Append(UniChar(units[i]));
    }
    line.Append("\" is not an XML name");
    Trace(line);
    return false;
}

} // namespace

XMLDOMNode::XMLDOMNode(const String& elementName) : name(elementName) {}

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

// Compares only with the first `earlierCount` attributes, those set before the parse. Expat itself
// rejects a tag that repeats an attribute, so the new ones need no check against each other. With
// a count of 0, as for elements made by parsing, this is a plain append.
void XMLDOMNode::SetParsedAttribute(Attribute&& attribute, u32 earlierCount)
{
    for (u32 i = 0; i < earlierCount; ++i)
    {
        if (attributes[i].first == attribute.first)
        {
            attributes[i].second = std::move(attribute.second);
            return;
        }
    }
    attributes.Append(std::move(attribute));
}

// When the name is not found, `value` keeps what the caller put in it.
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

// `index` must name an existing child, and `child` must not be null.
void XMLDOMNode::ReplaceChild(u32 index, XMLDOMNode* child)
{
    RefPointer<XMLDOMNode>& slot = children[index];
    // Done before the slot is overwritten, since that may release the old child. A parent that is
    // not this node is left alone: parsed elements have none, and a child added elsewhere later
    // belongs to that node. If the same child is put back, the last line restores its parent.
    if (slot->parent == this)
        slot->parent = nullptr;
    slot = child;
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

// Lines are trimmed and blank ones dropped, so "  a \n\n b" is stored as "a" and "b", and GetText
// then returns "a\nb".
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

// Kept as a single entry, so line breaks and outer spaces stay in it.
void XMLDOMNode::SetTextVerbatim(const String& text)
{
    textLines.Clear();
    if (!text.IsEmpty())
        textLines.Append(text);
}

void XMLDOMNode::RemoveContent()
{
    name.Clear();
    attributes.Clear();
    children.Clear();
    textLines.Clear();
}

// When this returns false, `out` has still received everything written before the refused name.
bool XMLDOMNode::Write(String& out, u32 indent) const
{
    std::u16string units;
    units.reserve(EstimateUnits(indent));
    Replacements replaced;
    const bool written = WriteUnits(units, indent, replaced);
    out.Append(String(units.data(), static_cast<u32>(units.size())));
    TraceReplaced(replaced);
    return written;
}

void XMLDOMNode::TraceReplaced(const Replacements& replaced) const
{
    if (replaced.count == 0)
        return;
    String line("XMLDOM: in \"");
    line.Append(name);
    line.Append("\", ");
    line.Append(replaced.count);
    line.Append(" characters that XML cannot hold (the first ");
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(replaced.first));
    line.Append(code);
    line.Append(") were written as U+FFFD");
    Trace(line);
}

bool XMLDOMNode::WriteUnits(std::u16string& out, u32 indent, XMLDOMNode::Replacements& replaced) const
{
    // All names of this element are checked before any of it is appended, but its ancestors' start
    // tags and earlier siblings are already in `out`.
    if (!IsXMLName(name))
        return RefuseName("element", name);
    for (const Attribute& attribute : attributes)
    {
        if (!IsXMLName(attribute.first))
            return RefuseName("attribute", attribute.first);
    }
    out.append(indent, u'\t');
    out.push_back(u'<');
    AppendString(out, name);
    for (const Attribute& attribute : attributes)
    {
        out.push_back(u' ');
        AppendString(out, attribute.first);
        out.append(u"=\"");
        AppendEscaped(out, attribute.second, true, replaced);
        out.push_back(u'"');
    }
    if (children.IsEmpty() && textLines.IsEmpty())
    {
        out.append(u"/>");
        AppendLineEnd(out);
        return true;
    }
    // A lone line goes directly between the tags, as in <a>text</a>, so no white space is added to
    // it.
    if (children.IsEmpty() && textLines.GetSize() == 1)
    {
        out.push_back(u'>');
        AppendEscaped(out, textLines[0], false, replaced);
        AppendEndTag(out);
        return true;
    }
    out.push_back(u'>');
    AppendLineEnd(out);
    // Children come first and text lines after them; how the two were mixed in a parsed source is
    // not kept.
    for (const RefPointer<XMLDOMNode>& child : children)
    {
        if (!child->WriteUnits(out, indent + 1, replaced))
            return false;
    }
    for (const String& line : textLines)
    {
        // The added tabs do not pile up over repeated saves, because XMLDOM's parser trims each
        // line.
        out.append(indent + 1, u'\t');
        AppendEscaped(out, line, false, replaced);
        AppendLineEnd(out);
    }
    out.append(indent, u'\t');
    AppendEndTag(out);
    return true;
}

// Only a size to reserve: a low guess costs a reallocation and leaves the output the same. An
// attribute adds 4 for its space, equals sign and two quotes, so a 2-unit name with a 16-unit
// value counts 2 + 18 + 4 = 24.
size_t XMLDOMNode::EstimateUnits(u32 indent) const
{
    // Tags, indentation and line ends, and an eighth more for escapes.
    size_t units = 2 * (static_cast<size_t>(indent) + name.GetLength()) + 8;
    for (const Attribute& attribute : attributes)
        units += attribute.first.GetLength() + attribute.second.GetLength() * 9 / 8 + 4;
    for (const String& line : textLines)
        units += indent + 1 + line.GetLength() * 9 / 8 + 2;
    for (const RefPointer<XMLDOMNode>& child : children)
        units += child->EstimateUnits(indent + 1);
    return units;
}

void XMLDOMNode::AppendEndTag(std::u16string& out) const
{
    out.append(u"</");
    AppendString(out, name);
    out.push_back(u'>');
    AppendLineEnd(out);
}

} // namespace VARO
