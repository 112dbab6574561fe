/*
 * Brings a folder in line with the recorded and the offered collections. Reconcile lists the
 * folder, keeps an archive only if it is present, recorded and offered, and removes the other
 * entries. What was offered but not kept is returned, provided its archive name is safe.
 */
#include "KIVLib/Modes/PaletteFolderReconciler.h"

#include "Storage/Descriptor.h"
#include "Storage/Directory.h"
#include "Base/BasicArray.h"

namespace VARO {

namespace {

bool ListsNameNoCase(const BasicSet<Descriptor>& entries, const String& name)
{
    for (const Descriptor& entry : entries)
    {
        if (entry.name.CompareNoCase(name) == 0)
            return true;
    }
    return false;
}

bool HoldsNameNoCase(const BasicArray<String>& names, const String& name)
{
    for (const String& each : names)
    {
        if (each.CompareNoCase(name) == 0)
            return true;
    }
    return false;
}

} // namespace

String PaletteFolderReconciler::ArchiveName(const String& collection)
{
    // A collection "city" gives "city.zok".
    String name = collection;
    name += ".zok";
    return name;
}

PaletteNames PaletteFolderReconciler::Reconcile(Directory* folder, const PaletteNames& offered,
                                                const String& recorded)
{
    BasicSet<Descriptor> existing;
    // A null folder lists nothing, so nothing counts as installed, the removal loop has no entries
    // to visit, and the offered names go straight to the safety check.
    if (folder)
        folder->ListElements(String("*"), existing);
    PaletteNames remaining = offered;
    PaletteNames recordedNames;
    FromString(recordedNames, recorded);
    BasicArray<String> installed;
    for (const PaletteName& entry : recordedNames)
    {
        if (!ListsNameNoCase(existing, ArchiveName(entry.name)))
            continue;
        // An archive recorded in a version no longer offered finds no match: it is removed below,
        // and its offered entry stays in the set to be fetched.
        auto match = remaining.Find(entry);
        if (match == remaining.end())
            continue;
        // Erasing the match leaves in this set just what is still to fetch.
        remaining.Erase(match);
        installed.Append(ArchiveName(entry.name));
    }
    // Only entries directly inside the folder; the storage layer removes a link, not what it points to.
    for (const Descriptor& entry : existing)
    {
        if (!HoldsNameNoCase(installed, entry.name))
            folder->Remove(BasicArray<String>{entry.name}, true);
    }
    PaletteNames toFetch;
    for (const PaletteName& entry : remaining)
    {
        if (Directory::IsSafeComponentName(ArchiveName(entry.name)))
            toFetch.Insert(entry);
    }
    return toFetch;
}

} // namespace VARO
