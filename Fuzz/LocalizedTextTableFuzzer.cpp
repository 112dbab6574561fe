// A "localizedStrings.loc" table read as the text locale reads one; a table
// that reads must write and read back to the same texts.

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Resources/LocalizedTextTable.h"
#include "Storage/File.h"
#include "Storage/ReadFileToAString.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

// Order does not matter here. With equal sizes, finding each text of one map in the other is
// enough, and no second pass the other way is needed.
bool SameTexts(const LocalizedTextMap& a, const LocalizedTextMap& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (const auto& text : a)
    {
        const String* other = b.Lookup(text.first);
        if (other == nullptr || !(*other == text.second))
            return false;
    }
    return true;
}

} // namespace

KIVMAKER_FUZZ_TARGET(LocalizedTextTableFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("localizedStrings.loc", data, size))
        return;
    RefPointer<File> file = folder.Get()->OpenFile(String("localizedStrings.loc"), ModeRead, false, nullptr);
    AString bytes;
    if (!file || !ReadFileToAString(file.Get(), bytes))
        return;
    LocalizedTextMap texts;
    // The map starts out empty, so a table refused halfway must not leave the texts read before
    // the fault.
    if (!LocalizedTextTable::Parse(bytes.GetData(), bytes.GetLength(), texts))
    {
        Fuzz::Check(texts.IsEmpty(), "a refused table adds nothing");
        return;
    }

    // The writer takes a list of pairs, so the map is copied into one, in whatever order it
    // iterates.
    BasicArray<Pair<String, String>> entries;
    for (const auto& text : texts)
        entries.Append(Pair<String, String>{text.first, text.second});
    AString written;
    // A refusal to write is accepted here; only what was written has to read back.
    if (!LocalizedTextTable::Write(entries, written))
        return;
    LocalizedTextMap again;
    Fuzz::Check(LocalizedTextTable::Parse(written.GetData(), written.GetLength(), again),
                "a written table reads");
    // Texts are compared, not bytes, so the written table may differ from the input.
    Fuzz::Check(SameTexts(texts, again), "a written table reads back to the same texts");
}
