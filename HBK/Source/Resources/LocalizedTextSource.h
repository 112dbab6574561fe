#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/String.h"

namespace VARO {

class Refusal;

// The plain text from which "localizedStrings.loc" tables are built: UTF-8,
// one "KEY<TAB>text" line each. Empty lines and lines starting with '#' are
// ignored. In the text, \n, \r, \t and \\ stand for a line feed, a carriage
// return, a tab and a backslash.
class LocalizedTextSource
{
public:
    using Entry = Pair<String, String>;

    // False at the first bad line (no tab, an empty or non-ASCII key, a key
    // given twice without case, an unknown escape, a NUL, invalid UTF-8),
    // refused with a reason that names the line.
    [[nodiscard]] static bool Parse(const AString& utf8, BasicArray<Entry>& entries, Refusal& refusal);

    // The lines of the entries in order, escaped, each ending in LF.
    static AString Format(const BasicArray<Entry>& entries);

private:
    // The problem a line has, without its number.
    [[nodiscard]] static bool ParseLine(const String& line, Entry& entry, Refusal& problem);
    static bool Unescape(const String& text, String& out, Refusal& problem);
    static String Escape(const String& text);
};

} // namespace VARO
