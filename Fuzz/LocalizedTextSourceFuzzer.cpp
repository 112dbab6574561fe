// The plain text source of a language's texts, as the table tool reads it:
// what parses must format and parse back to the same entries, and build a
// table that reads back to the same texts.

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Refusal.h"
#include "Resources/LocalizedTextSource.h"
#include "Resources/LocalizedTextTable.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

using Entries = BasicArray<LocalizedTextSource::Entry>;

// Order counts: entries are compared position by position, both halves of the pair, so the same
// entries in another order are not the same. The size test comes first and keeps the index within
// both arrays.
bool SameEntries(const Entries& a, const Entries& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (u32 i = 0; i < a.GetSize(); ++i)
    {
        if (!(a[i].first == b[i].first) || !(a[i].second == b[i].second))
            return false;
    }
    return true;
}

// Builds a table in memory, parses it into a map and looks up each entry there. The size
// comparison also rules out repeated names: three entries of which two share a name would give a
// map of two.
void CheckTableKeepsEntries(const Entries& entries)
{
    AString table;
    Fuzz::Check(LocalizedTextTable::Write(entries, table),
                "every entry of a source can be stored in a table");
    LocalizedTextMap texts;
    Fuzz::Check(LocalizedTextTable::Parse(table.GetData(), table.GetLength(), texts), "a built table reads");
    Fuzz::Check(texts.GetSize() == entries.GetSize(), "a built table holds every entry of its source");
    for (const LocalizedTextSource::Entry& entry : entries)
    {
        const String* text = texts.Lookup(entry.first);
        Fuzz::Check(text != nullptr && *text == entry.second, "a built table holds each text of its source");
    }
}

} // namespace

KIVMAKER_FUZZ_TARGET(LocalizedTextSourceFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("en.txt", data, size))
        return;
    RefPointer<File> file = folder.Get()->OpenFile(String("en.txt"), ModeRead, false, nullptr);
    AString source;
    // A file that can't be opened or read ends the run without a verdict; the null test must come
    // first.
    if (!file || !ReadFileToAString(file.Get(), source))
        return;
    Entries entries;
    Refusal refusal;
    if (!LocalizedTextSource::Parse(source, entries, refusal))
    {
        Fuzz::Check(!refusal.GetReason().IsEmpty(), "a refused source names the bad line");
        return;
    }

    // The formatted text itself is never compared with the input, so spelling and layout may
    // change as long as the entries and their order survive.
    const AString formatted = LocalizedTextSource::Format(entries);
    Entries again;
    Fuzz::Check(LocalizedTextSource::Parse(formatted, again, refusal), "a formatted source parses");
    Fuzz::Check(SameEntries(entries, again), "a formatted source parses back to the same entries");
    // Checking the first list is enough, since the second was just found equal to it.
    CheckTableKeepsEntries(entries);
}
