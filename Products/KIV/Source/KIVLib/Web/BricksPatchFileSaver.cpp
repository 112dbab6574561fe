/*
 * Chooses which entries of a brick patch are merged into the database. The constructor narrows the
 * source to the patch's "DB" folder, and CollectEntries then takes the entries from the update
 * list there or leaves the collecting to the base class.
 */
#include "KIVLib/Web/BricksPatchFileSaver.h"

#include "KIVLib/Web/BrickUpdateLoaderXML.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

namespace VARO {

BricksPatchFileSaver::BricksPatchFileSaver(Directory* targetDirectory, const Path& archivePath)
    : ArchiveFileSaver(targetDirectory, archivePath)
{
    if (Directory* root = GetSource())
        SetSource(root->OpenDirectory(BasicArray<String>{String("DB")}, false));
}

void BricksPatchFileSaver::CollectEntries(Directory* directory, const BasicArray<String>& components)
{
    const String listName("update.xml");
    // Empty components mean the top of "DB", the one place where a list counts. An "update.xml"
    // deeper down is treated as an ordinary file.
    if (!components.IsEmpty() || !directory->FileExists(listName))
        return ArchiveFileSaver::CollectEntries(directory, components);
    const RefPointer<File> list = directory->OpenFile(listName, ModeRead | ModeShareRead, false, nullptr);
    BasicArray<String> add;
    BasicArray<String> overwrite;
    BasicArray<String> remove;
    // An unreadable list refuses the patch instead of falling back to copying everything, which
    // would ignore its removals.
    if (!list || !BrickUpdateLoaderXML().Load(list.Get(), add, overwrite, remove))
        return Refuse("the update list cannot be read");
    const struct
    {
        UpdateType type;
        const BasicArray<String>& paths;
    } kinds[] = {{Add, add}, {Overwrite, overwrite}, {Remove, remove}};
    for (const auto& kind : kinds)
    {
        for (const String& path : kind.paths)
        {
            BasicArray<String> parts;
            // The path "a/b.xml" becomes the parts "a" and "b.xml".
            path.Split(u'/', parts);
            AppendEntry(kind.type, parts);
        }
    }
}

} // namespace VARO
