/*
 * Turns INI text into sections and keys in memory and writes them back, quoting what reading would
 * otherwise change. Loading decodes the bytes, then one reader walks the text and adds to the
 * config by the same find-or-add steps as SetValue. Saving builds text, then bytes, and writes
 * them to the held file or replaces the file on disk. Lists own the sections and keys and keep
 * their order, while sets of the same pointers find them by name, so both must change together. A
 * held file blocks another Load until Clear lets it go.
 */
#include "Resources/Config.h"

#include "Base/RefusalTrace.h"
#include "Resources/ResourceFiles.h"
#include "Base/TextEncoding.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"

#include <cstring>
#include <string>
#include <string_view>

namespace VARO {

namespace {

const OpenMode ReadMode = ModeRead | ModeShareRead;
const OpenMode ReadWriteMode = ModeRead | ModeWrite;

bool IsLineEnd(UniChar c)
{
    return c == u'\r' || c == u'\n';
}

bool IsBlankWithoutLineEnds(UniChar c)
{
    return c == u'\t' || c == u'\v' || c == u'\f' || c == u' ';
}

bool IsBlank(UniChar c)
{
    return IsBlankWithoutLineEnds(c) || IsLineEnd(c);
}

// `lower` must be a lower-case ASCII letter: for 'r' the second test computes 114 - 97 + 65 = 82,
// which is 'R'.
bool IsLetterNoCase(UniChar c, char lower)
{
    return c == static_cast<UniChar>(lower) || c == static_cast<UniChar>(lower - 'a' + 'A');
}

// Reads the INI text over one range at a time; every step moves forward, so
// no input can make it stop in place.
class ConfigTextReader
{
public:
    ConfigTextReader(Config& target, std::u16string_view source) : config(target), text(source) {}

    // `current` is never null while lines are read: the unnamed section is found or made here, and
    // ReadSectionHeader replaces it only with a section it found or made. The line readers stop at
    // the end of their line, and Skip then passes the break together with blank lines and
    // comments.
    void Read()
    {
        current = config.FindSection(String());
        if (current == nullptr)
            current = config.AddSection(String());
        const size_t end = text.size();
        size_t pos = Skip(0, true, end);
        while (pos < end)
        {
            const size_t next = text[pos] == u'[' ? ReadSectionHeader(pos) : ReadKeyLine(pos);
            pos = Skip(next > pos ? next : pos + 1, true, end);
        }
    }

private:
    size_t LineEndFrom(size_t pos, size_t end) const
    {
        while (pos < end && !IsLineEnd(text[pos]))
            ++pos;
        return pos;
    }

    // These markers count only where Skip stands, at the start of a name or value, so a=b//c keeps
    // the value b//c. The space after rem is required: remote=1 is a key, not a comment.
    bool StartsCommentToLineEnd(size_t pos, size_t end) const
    {
        if (text[pos] == u';')
            return true;
        if (pos + 1 < end && text[pos] == u'/' && text[pos + 1] == u'/')
            return true;
        return pos + 3 < end && IsLetterNoCase(text[pos], 'r') && IsLetterNoCase(text[pos + 1], 'e') &&
               IsLetterNoCase(text[pos + 2], 'm') && text[pos + 3] == u' ';
    }

    // Blanks (with or without line ends) and comments; after a comment line
    // ends count as blanks too.
    size_t Skip(size_t pos, bool withLineEnds, size_t end) const
    {
        for (;;)
        {
            while (pos < end && (withLineEnds ? IsBlank(text[pos]) : IsBlankWithoutLineEnds(text[pos])))
                ++pos;
            if (pos >= end)
                return end;
            if (StartsCommentToLineEnd(pos, end))
            {
                pos = LineEndFrom(pos, end);
            }
            else if (pos + 1 < end && text[pos] == u'/' && text[pos + 1] == u'*')
            {
                const size_t close = text.substr(0, end).find(u"*/", pos + 2);
                if (close == std::u16string_view::npos)
                    return end;
                pos = close + 2;
            }
            else
            {
                return pos;
            }
            withLineEnds = true;
        }
    }

    // Leading blanks and comments, trailing blanks; then one pair of
    // enclosing quotes with the escapes that the writer puts inside them.
    String Trimmed(size_t start, size_t end) const
    {
        const size_t first = Skip(start, true, end);
        size_t last = end;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        // The length test keeps a lone quote from being taken as its own partner. Text such as "a"
        // b, which does not end in a quote, keeps its quotes.
        if (last - first >= 2 && text[first] == u'"' && text[last - 1] == u'"')
            return Unescaped(first + 1, last - 1);
        return String(text.data() + first, static_cast<u32>(last - first));
    }

    // Only the four escapes that AppendQuoted writes are turned back; before other characters the
    // backslash stays, so \t remains two characters. A pair is used up together: \\n gives a
    // backslash and an n, not a line feed. A backslash at the very end has no follower and is
    // kept.
    String Unescaped(size_t start, size_t end) const
    {
        std::u16string units;
        for (size_t pos = start; pos < end; ++pos)
        {
            const UniChar c = text[pos];
            const UniChar following = pos + 1 < end ? text[pos + 1] : u'\0';
            if (c == u'\\' && (following == u'\\' || following == u'n' || following == u'r' || following == u'"'))
            {
                units.push_back(following == u'n' ? u'\n' : following == u'r' ? u'\r' : following);
                ++pos;
            }
            else
            {
                units.push_back(c);
            }
        }
        return String(units.data(), static_cast<u32>(units.size()));
    }

    // The position after the quote that closes a quoted name on this line,
    // or `start` when the line has none.
    size_t ClosingQuoteFrom(size_t start, size_t end) const
    {
        for (size_t pos = start; pos < end && !IsLineEnd(text[pos]); ++pos)
        {
            // The unit after a backslash is stepped over, so an escaped quote does not close the
            // name.
            if (text[pos] == u'\\' && pos + 1 < end && !IsLineEnd(text[pos + 1]))
                ++pos;
            else if (text[pos] == u'"')
                return pos + 1;
        }
        return start;
    }

    // The last ']' on the line ends the name, so [a]b] names the section a]b, and what follows it
    // is ignored. A name seen before, in whatever case, reopens its section, and the new keys join
    // the earlier ones.
    size_t ReadSectionHeader(size_t pos)
    {
        const size_t lineEnd = LineEndFrom(pos, text.size());
        // The backward search also covers the text before this line, so a match in front of `pos`
        // belongs to an earlier line and is rejected below.
        const size_t close = text.substr(0, lineEnd).rfind(u']');
        // A line with '[' and no ']' is passed over on its own.
        if (close == std::u16string_view::npos || close <= pos)
            return lineEnd;
        const String name = Trimmed(pos + 1, close);
        current = config.FindSection(name);
        if (current == nullptr)
            current = config.AddSection(name);
        return lineEnd;
    }

    // In "a=b"=1 the closing quote is found first, so the name ends at the second '=' and the key
    // a=b gets the value 1. A line without '=' still creates its key, with an empty value, but
    // leaves the value of a known key alone. A later non-empty value replaces an earlier one.
    size_t ReadKeyLine(size_t pos)
    {
        const size_t end = text.size();
        // A quoted name may hold '=' (and starts with a quote, so a '[' in
        // it does not open a section).
        size_t nameEnd = text[pos] == u'"' ? ClosingQuoteFrom(pos + 1, end) : pos;
        while (nameEnd < end && !IsLineEnd(text[nameEnd]) && text[nameEnd] != u'=')
            ++nameEnd;
        const String name = Trimmed(pos, nameEnd);
        // A line without a key name is ignored up to its end.
        if (name.IsEmpty())
            return LineEndFrom(pos, end);
        Config::Key* key = current->FindKey(name);
        if (key == nullptr)
            key = current->AddKey(name, String());
        if (nameEnd >= end || text[nameEnd] != u'=')
            return nameEnd;
        // Only blanks are skipped here: a comment right after '=' leaves
        // the value empty instead of taking the next line as the value.
        size_t valueStart = nameEnd + 1;
        while (valueStart < end && IsBlankWithoutLineEnds(text[valueStart]))
            ++valueStart;
        if (valueStart >= end)
            return end;
        const size_t valueEnd = LineEndFrom(valueStart, end);
        key->value = Trimmed(valueStart, valueEnd);
        return valueEnd;
    }

    Config& config;
    std::u16string_view text;
    Config::Section* current = nullptr;
};

// Has to know the same comment openings as Skip and StartsCommentToLineEnd. One known there but
// not here would be written bare and lost on reading.
bool StartsWithComment(const String& text)
{
    static const char* const markers[] = {";", "/*", "//"};
    for (const char* marker : markers)
    {
        if (text.StartsWith(String(marker)))
            return true;
    }
    return text.GetLength() >= 4 && text.EqualsNoCase(0, 4, String("rem "));
}

// May cover more units than the reader trims, which costs only a pair of quotes that Trimmed takes
// off again.
bool IsBlankForWriting(UniChar c)
{
    return IsBlank(c) || String::IsWhitespace(c);
}

// Quoted when reading would change the text: blanks at either end, line
// breaks, a leading quote or a leading comment.
bool NeedsQuotes(const String& text)
{
    if (text.IsEmpty())
        return false;
    if (IsBlankForWriting(text.GetAt(0)) || IsBlankForWriting(text.GetAt(text.GetLength() - 1)))
        return true;
    if (text.Find(u'\r') != String::npos || text.Find(u'\n') != String::npos)
        return true;
    // A backslash alone needs no quotes, because escapes are read only inside them: C:\new is
    // written and read back as it stands.
    return text.GetAt(0) == u'"' || StartsWithComment(text);
}

// A key name also needs quotes where it would open a section or end early.
bool KeyNameNeedsQuotes(const String& name)
{
    // An empty name would pass NeedsQuotes and reach GetAt(0), so the name must not be empty;
    // AddKey refuses such names.
    return NeedsQuotes(name) || name.GetAt(0) == u'[' || name.Find(u'=') != String::npos;
}

void AppendQuoted(String& out, const String& text)
{
    String escaped(text);
    // Backslashes go first. If line breaks were escaped before them, the backslash of the new \n
    // would be doubled, and reading would give a backslash and an n instead of a line feed.
    escaped.ReplaceAll(String("\\"), String("\\\\"));
    escaped.ReplaceAll(String("\r"), String("\\r"));
    escaped.ReplaceAll(String("\n"), String("\\n"));
    escaped.ReplaceAll(String("\""), String("\\\""));
    out.Append(u'"');
    out.Append(escaped);
    out.Append(u'"');
}

void AppendQuotedIfNeeded(String& out, const String& text, bool needsQuotes)
{
    if (needsQuotes)
        AppendQuoted(out, text);
    else
        out.Append(text);
}

// The index orders pointers by the names they point to, so a temporary item holding just the name
// serves as the search key. A missing name gives null.
template <class Item, class Less, class Probe>
Item FindByName(const BasicSet<Item, Less>& index, Probe& probe)
{
    auto found = index.Find(&probe);
    return found == index.end() ? nullptr : *found;
}

} // namespace

Config::Section::~Section()
{
    for (Key* key : keys)
        delete key;
}

Config::Key* Config::Section::FindKey(const String& keyName) const
{
    Key probe(keyName, String());
    return FindByName(keyIndex, probe);
}

Config::Key* Config::Section::AddKey(const String& keyName, const String& value)
{
    if (keyName.IsEmpty())
        return nullptr;
    Key* key = new Key(keyName, value);
    keys.Append(key);
    keyIndex.Insert(key);
    return key;
}

// Removes the first key in list order that has this name. The key is deleted last, because the
// index lookup still compares by its name and `keyName` may itself refer to that name.
bool Config::Section::RemoveKey(const String& keyName)
{
    for (auto it = keys.begin(); it != keys.end(); ++it)
    {
        Key* key = *it;
        if (!key->name.EqualsNoCase(keyName))
            continue;
        keys.Erase(it);
        auto indexed = keyIndex.Find(key);
        // The lookup goes by name and can return another key of the same name, which has to stay
        // in the index; hence the pointer comparison.
        if (indexed != keyIndex.end() && *indexed == key)
        {
            keyIndex.Erase(indexed);
            // A later key of the same name, added directly, takes its place.
            for (Key* other : keys)
            {
                if (other->name.EqualsNoCase(keyName))
                {
                    keyIndex.Insert(other);
                    break;
                }
            }
        }
        delete key;
        return true;
    }
    return false;
}

Config::~Config()
{
    Clear();
}

// Deleting the sections deletes their keys too, so pointers obtained from FindSection, AddSection
// or FindKey are dead afterwards.
void Config::Clear()
{
    for (Section* section : sections)
        delete section;
    sections.Clear();
    sectionIndex.Clear();
    path = Path();
    heldFile = nullptr;
}

Config::Section* Config::FindSection(const String& sectionName) const
{
    Section probe(sectionName);
    return FindByName(sectionIndex, probe);
}

Config::Section* Config::AddSection(const String& sectionName)
{
    if (FindSection(sectionName) != nullptr)
        return nullptr;
    Section* section = new Section(sectionName);
    sections.Append(section);
    sectionIndex.Insert(section);
    return section;
}

bool Config::GetValue(const String& sectionName, const String& keyName, String& value) const
{
    const Section* section = FindSection(sectionName);
    const Key* key = section != nullptr ? section->FindKey(keyName) : nullptr;
    if (key == nullptr)
    {
        value.Clear();
        return false;
    }
    value = key->value;
    return true;
}

// The results of the two add calls need no null check: AddSection fails only for a name that
// exists and AddKey only for an empty one, and both cases are ruled out before the calls.
bool Config::SetValue(const String& sectionName, const String& keyName, const String& value)
{
    if (keyName.IsEmpty())
        return false;
    Section* section = FindSection(sectionName);
    if (section == nullptr)
        section = AddSection(sectionName);
    Key* key = section->FindKey(keyName);
    if (key == nullptr)
        key = section->AddKey(keyName, String());
    key->value = value;
    return true;
}

bool Config::RemoveKey(const String& sectionName, const String& keyName)
{
    Section* section = FindSection(sectionName);
    return section != nullptr && section->RemoveKey(keyName);
}

// The result tells whether the section exists, not whether its keys were all visited: it is true
// even when the enumerator stops early. The enumerator must not remove keys, as their list is
// being walked.
bool Config::EnumerateKeys(const String& sectionName, KeyEnumerator& enumerator) const
{
    const Section* section = FindSection(sectionName);
    if (section == nullptr)
        return false;
    for (const Key* key : section->GetKeys())
    {
        if (!enumerator.OnKey(key->name, key->value))
            break;
    }
    return true;
}

void Config::ParseText(const String& text)
{
    const std::u16string_view units(text.GetUTF16(), text.GetLength());
    ConfigTextReader(*this, units).Read();
}

// A leading FE FF or FF FE picks the UTF-16 byte order. `count / 2 - 1` is the number of whole
// units after that mark: 7 bytes give 3 - 1 = 2 units, and the odd last byte is dropped. Without a
// mark the bytes are 8-bit text up to the first NUL or `count`, so no terminator is needed.
bool Config::ParseBytes(const void* bytes, u32 count)
{
    const u8* data = static_cast<const u8*>(bytes);
    String text;
    if (count >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        text = DecodeString(TextEncoding::UTF16BigEndian, data + 2, count / 2 - 1);
    else if (count >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        text = DecodeString(TextEncoding::UTF16LittleEndian, data + 2, count / 2 - 1);
    else if (count != 0)
        text = String(static_cast<const char*>(bytes),
                      static_cast<u32>(strnlen(static_cast<const char*>(bytes), count)));
    ParseText(text);
    return true;
}

void Config::AppendSection(String& text, const Section& section)
{
    const String& name = section.GetName();
    if (!name.IsEmpty())
    {
        text.Append(u'[');
        AppendQuotedIfNeeded(text, name, NeedsQuotes(name));
        text.Append("]\r\n");
    }
    for (const Key* key : section.GetKeys())
    {
        AppendQuotedIfNeeded(text, key->name, KeyNameNeedsQuotes(key->name));
        text.Append(u'=');
        AppendQuotedIfNeeded(text, key->value, NeedsQuotes(key->value));
        text.Append("\r\n");
    }
    // Written even for a section without keys, so the whole text is empty only when the config has
    // no sections.
    text.Append("\r\n");
}

String Config::ToText() const
{
    String text;
    // Keys before the first header belong to the unnamed section, so it goes
    // first wherever it was made.
    const Section* unnamed = FindSection(String());
    if (unnamed != nullptr)
        AppendSection(text, *unnamed);
    for (const Section* section : sections)
    {
        if (section != unnamed)
            AppendSection(text, *section);
    }
    return text;
}

AString Config::ToBytes() const
{
    const String text = ToText();
    if (text.IsEmpty())
        return AString();
    // An 8-bit file ends at its first NUL.
    if (text.IsASCII() && text.Find(u'\0') == String::npos)
        return text.ToAString();
    AString bytes("\xFF\xFE", 2);
    bytes.Append(EncodeString(TextEncoding::UTF16LittleEndian, text, 0, text.GetLength()));
    return bytes;
}

// Only the refusal over a held file leaves the contents alone. From Clear on the old data is gone,
// and a later failure leaves a config without keys or path, so callers cannot fall back on what
// was loaded before.
bool Config::Load(const Path& newPath, bool keepOpen)
{
    if (heldFile)
        return Refuse(newPath, "the file of an earlier load is still held open");
    Clear();
    if (newPath.GetName().IsEmpty() || !newPath.GetDirectory() || !newPath.FileExists())
        return Refuse(newPath, "there is no such file");
    AddSection(String());
    // A file that is to stay open is opened for writing too, because Save writes through the same
    // handle.
    RefPointer<File> file = newPath.OpenFile(keepOpen ? ReadWriteMode : ReadMode, false);
    if (!file)
        return Refuse(newPath, "the file could not be opened");
    AString bytes;
    if (!ReadFileToAString(file.Get(), bytes))
        return Refuse(newPath, "the file could not be read");
    ParseBytes(bytes.GetData(), bytes.GetLength());
    path = newPath;
    if (keepOpen)
        heldFile = file;
    return true;
}

bool Config::Refuse(const Path& refused, const char* reason)
{
    TraceRefusal("Config", refused.GetString(true), reason);
    return false;
}

// Needs a held file. The bytes go over the old contents from offset 0, and setting the size
// afterwards cuts off what is left of a longer file: 10 bytes written over 25 leave 10. A short
// write counts as a failure, and with no bytes the file is just cut to 0.
bool Config::WriteToHeldFile(const AString& bytes)
{
    u64 written = 0;
    if (!bytes.IsEmpty() &&
        (!heldFile->WriteAt(0, bytes.GetLength(), bytes.GetData(), &written) || written != bytes.GetLength()))
        return false;
    return heldFile->SetSize(bytes.GetLength());
}

// Once a file is held, saving goes through it even when `keepOpen` is false, and it stays held
// after a failed write. `path` changes only on success.
bool Config::Save(const Path& newPath, bool keepOpen)
{
    const AString bytes = ToBytes();
    if (!heldFile && keepOpen)
    {
        heldFile = newPath.OpenFile(ReadWriteMode, true);
        if (!heldFile)
            return false;
    }
    if (heldFile)
    {
        if (!WriteToHeldFile(bytes))
            return false;
    }
    else if (!ReplaceFileContents(newPath, bytes.GetData(), bytes.GetLength()))
    {
        return false;
    }
    path = newPath;
    return true;
}

} // namespace VARO
