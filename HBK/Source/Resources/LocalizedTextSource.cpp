/*
 * Converts between line-based UTF-8 text and a list of key and text pairs. Parse decodes
 * everything first, then passes the lines one by one through ParseLine, which splits at the tab
 * and leaves the text to Unescape. Problems travel up without a position, and Parse adds the line
 * number. Format goes the other way, using Escape.
 */
#include "Resources/LocalizedTextSource.h"

#include "Base/Refusal.h"
#include "Base/TextEncoding.h"

namespace VARO {

namespace {

String LineError(u32 lineNumber, const String& problem)
{
    String error("line ");
    error.Append(lineNumber);
    error.Append(": ");
    error.Append(problem);
    return error;
}

// An empty result from non-empty bytes is taken as a decoding failure.
bool IsValidUTF8(const AString& bytes, const String& decoded)
{
    return bytes.IsEmpty() || !decoded.IsEmpty();
}

} // namespace

bool LocalizedTextSource::Parse(const AString& utf8, BasicArray<Entry>& entries, Refusal& refusal)
{
    const String text =
        utf8.IsEmpty() ? String() : DecodeString(TextEncoding::UTF8, utf8.GetData(), utf8.GetLength());
    if (!IsValidUTF8(utf8, text))
        return refusal.Refuse("the text is not valid UTF-8");
    BasicArray<String> lines;
    text.Split(u'\n', lines);
    // Entries are gathered here and handed over only at the end, so a refused text leaves the
    // caller's array unchanged.
    BasicArray<Entry> parsed;
    for (u32 i = 0; i < lines.GetSize(); ++i)
    {
        String line = lines[i];
        // Splitting at the line feed leaves the carriage return of a CRLF ending on the line,
        // where it would become part of the text.
        if (line.EndsWith(u'\r'))
            line.Erase(line.GetLength() - 1);
        if (line.IsEmpty() || line.StartsWith(u'#'))
            continue;
        Entry entry;
        Refusal problem;
        if (!ParseLine(line, entry, problem))
            return refusal.Refuse(LineError(i + 1, problem.GetReason()));
        for (const Entry& earlier : parsed)
        {
            if (earlier.first.EqualsNoCase(entry.first))
            {
                String repeated("the key ");
                repeated.Append(entry.first);
                repeated.Append(" is given twice");
                return refusal.Refuse(LineError(i + 1, repeated));
            }
        }
        parsed.Append(entry);
    }
    entries = parsed;
    return true;
}

bool LocalizedTextSource::ParseLine(const String& line, Entry& entry, Refusal& problem)
{
    // The table ends every key and text at a NUL.
    if (line.Find(u'\0') != String::npos)
        return problem.Refuse("a NUL character, which a table cannot hold");
    // Only the first tab separates; further tabs stay in the text as they are.
    const u32 tab = line.Find(u'\t');
    if (tab == String::npos)
        return problem.Refuse("no tab between key and text");
    entry.first = line.SubString(0, tab);
    if (entry.first.IsEmpty() || !entry.first.IsASCII())
        return problem.Refuse("the key is empty or not ASCII");
    return Unescape(line.SubString(tab + 1), entry.second, problem);
}

bool LocalizedTextSource::Unescape(const String& text, String& out, Refusal& problem)
{
    out.Clear();
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const UniChar c = text.GetAt(i);
        if (c != u'\\')
        {
            out.Append(c);
            continue;
        }
        // A backslash at the end of the text yields NUL here and is refused by the default case
        // like an unknown escape.
        const UniChar next = i + 1 < text.GetLength() ? text.GetAt(i + 1) : u'\0';
        switch (next)
        {
        case u'n':
            out.Append(u'\n');
            break;
        case u'r':
            out.Append(u'\r');
            break;
        case u't':
            out.Append(u'\t');
            break;
        case u'\\':
            out.Append(u'\\');
            break;
        default:
            return problem.Refuse("unknown escape after a backslash");
        }
        // Steps over the escaped character, which would otherwise be added a second time.
        ++i;
    }
    return true;
}

String LocalizedTextSource::Escape(const String& text)
{
    String escaped(text);
    // Backslashes must be doubled first, or those added for \n, \r and \t would be doubled as
    // well.
    escaped.ReplaceAll(String("\\"), String("\\\\"));
    escaped.ReplaceAll(String("\n"), String("\\n"));
    escaped.ReplaceAll(String("\r"), String("\\r"));
    escaped.ReplaceAll(String("\t"), String("\\t"));
    return escaped;
}

// Keys are written without escapes or checks, so for Parse to accept the result they must be
// non-empty ASCII without tabs or line breaks, must not start with '#', and must differ by more
// than case.
AString LocalizedTextSource::Format(const BasicArray<Entry>& entries)
{
    String text;
    for (const Entry& entry : entries)
    {
        text.Append(entry.first);
        text.Append(u'\t');
        text.Append(Escape(entry.second));
        text.Append(u'\n');
    }
    if (text.IsEmpty())
        return AString();
    return text.ToUTF8();
}

} // namespace VARO
