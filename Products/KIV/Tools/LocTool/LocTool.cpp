// loctool build <source.txt> <localizedStrings.loc>
// loctool dump <localizedStrings.loc> [<source.txt>]
//
// Turns the plain text source of a language ("KEY<TAB>text" lines, UTF-8)
// into the binary table the program reads, and a table back into text.

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/Refusal.h"
#include "Resources/LocalizedTextSource.h"
#include "Resources/LocalizedTextTable.h"
#include "Resources/ResourceFiles.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace VARO;

// Gives 2, which main hands on as the exit code, so a wrong call can be told from a failed read,
// parse or write, which gives 1.
int Usage()
{
    std::fprintf(stderr, "usage: loctool build <source.txt> <localizedStrings.loc>\n"
                         "       loctool dump <localizedStrings.loc> [<source.txt>]\n");
    return 2;
}

std::string ToStd(const String& text)
{
    // The UTF-8 text stays in a local because the string is built from a pointer into it and a
    // length.
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

// A Path naming the native file; its folder must exist.
bool PathOf(const char* nativePath, Path& path)
{
    const String programPath = Platform::NativePathToPath(String(nativePath));
    BasicArray<String> components;
    Directory::SplitPath(programPath, components);
    if (components.IsEmpty())
        return false;
    // The name is copied out before the last component goes; what remains names the folder.
    // Components a, b, c.txt give folder a/b and name c.txt.
    const String name = components.GetLast();
    components.RemoveLast();
    const RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(components, false);
    if (!folder)
        return false;
    path.SetFromElement(folder.Get());
    return path.Append(name);
}

// An unresolved path and a failed read give the same message, printed here, so callers only have
// to return 1.
bool ReadFile(const char* nativePath, AString& bytes)
{
    Path path;
    if (PathOf(nativePath, path) && ReadFileToAString(path, bytes))
        return true;
    std::fprintf(stderr, "loctool: cannot read %s\n", nativePath);
    return false;
}

bool WriteFile(const char* nativePath, const AString& bytes)
{
    Path path;
    if (PathOf(nativePath, path) && ReplaceFileContents(path, bytes.GetData(), bytes.GetLength()))
        return true;
    std::fprintf(stderr, "loctool: cannot write %s\n", nativePath);
    return false;
}

// The table file is touched only after the whole source has been parsed and encoded, so a mistake
// in the source leaves an existing table as it was.
int Build(const char* sourcePath, const char* tablePath)
{
    AString source;
    if (!ReadFile(sourcePath, source))
        return 1;
    BasicArray<LocalizedTextSource::Entry> entries;
    Refusal refusal;
    if (!LocalizedTextSource::Parse(source, entries, refusal))
    {
        std::fprintf(stderr, "%s: %s\n", sourcePath, ToStd(refusal.GetReason()).c_str());
        return 1;
    }
    AString table;
    if (!LocalizedTextTable::Write(entries, table))
    {
        std::fprintf(stderr, "%s: a key or text cannot be stored\n", sourcePath);
        return 1;
    }
    return WriteFile(tablePath, table) ? 0 : 1;
}

// A null sourcePath sends the text to standard output. The lines come in the order the map yields
// its keys, which need not be that of the source the table was built from.
int Dump(const char* tablePath, const char* sourcePath)
{
    AString table;
    if (!ReadFile(tablePath, table))
        return 1;
    LocalizedTextMap texts;
    if (!LocalizedTextTable::Parse(table.GetData(), table.GetLength(), texts))
    {
        std::fprintf(stderr, "%s: not a table of format 1 or 2\n", tablePath);
        return 1;
    }
    BasicArray<LocalizedTextSource::Entry> entries;
    for (const auto& text : texts)
        entries.Append(LocalizedTextSource::Entry{text.first, text.second});
    const AString lines = LocalizedTextSource::Format(entries);
    if (sourcePath != nullptr)
        return WriteFile(sourcePath, lines) ? 0 : 1;
    // Messages go to stderr throughout, so redirected output holds nothing but the lines.
    std::fwrite(lines.GetData(), 1, lines.GetLength(), stdout);
    return 0;
}

} // namespace

// Too few arguments are turned away before storage is set up. The factories are registered before
// Build or Dump runs, since both reach their files through RootDirectory.
int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    if (!VARO::RegisterStorageFactories())
    {
        std::fprintf(stderr, "loctool: the file system is not available\n");
        return 1;
    }
    if (std::strcmp(argv[1], "build") == 0 && argc == 4)
        return Build(argv[2], argv[3]);
    if (std::strcmp(argv[1], "dump") == 0 && (argc == 3 || argc == 4))
        return Dump(argv[2], argc == 4 ? argv[3] : nullptr);
    // An unknown command, or a known one with the wrong number of arguments, ends here.
    return Usage();
}
