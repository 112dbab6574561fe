/*
 * Copies one named asset entry into the destination and reports how far it has come. A single file
 * is copied directly; for a folder, a first walk counts the files below it and a second walk
 * copies them, so that the running number can be given as a percentage of the total. Both walks
 * are recursive and look for an abort at each entry. An abort or a failed step ends the run with
 * false and leaves the files copied so far in place.
 */
#include "KIVLib/Modes/CopyFilesPGThread.h"

#include "Base/Platform.h"
#include "Storage/Attributes.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"

namespace VARO {

namespace {

constexpr u32 kAssetFolderId = 9;

RefPointer<Directory> OpenAssetFolder()
{
    return Platform::Get().GetSpecialDirectory(kAssetFolderId, true);
}

BasicSet<Descriptor> ListAll(Directory* folder)
{
    BasicSet<Descriptor> entries;
    folder->ListElements(String("*"), entries);
    return entries;
}

bool IsFolder(const Descriptor& entry)
{
    return (entry.attributes & AttributeDirectory) != 0;
}

} // namespace

bool CopyFileWritable(Directory* source, const String& name, Directory* target)
{
    if (!source->Copy(name, target, String(), true, false))
        return false;
    // Content shipped read-only must stay replaceable by later updates.
    Attributes attributes = 0;
    target->GetAttributes(name, attributes);
    target->SetAttributes(name, static_cast<Attributes>(attributes | AttributeWritable));
    return true;
}

CopyFilesPGThread::CopyFilesPGThread(const String& name, Directory* target)
    : entryName(name), destination(target)
{
}

CopyFilesPGThread::~CopyFilesPGThread() = default;

bool CopyFilesPGThread::Run()
{
    RefPointer<Directory> assets = OpenAssetFolder();
    if (!assets || !destination)
        return false;
    if (assets->FileExists(entryName))
        return CopySingleFile(assets.Get());

    // Both are opened before either is tested: the target folder exists afterwards either way.
    RefPointer<Directory> source = assets->OpenDirectory(entryName, false);
    RefPointer<Directory> target = destination->OpenDirectory(entryName, true);
    if (!source || !target)
        return false;
    u32 count = 0;
    if (!CountFiles(source.Get(), count))
        return false;
    // A tree without files is finished here: the target folder exists, but empty subfolders are
    // not recreated.
    if (count == 0)
        return true;
    u32 copied = 0;
    // Comparing the totals also catches files that came or went between the two walks.
    return CopyTree(source.Get(), target.Get(), copied, count) && copied == count;
}

bool CopyFilesPGThread::CopySingleFile(Directory* assets)
{
    return CopyFileWritable(assets, entryName, destination.Get());
}

// Adds to count, so the caller has to start it at zero; after a false result it holds a partial
// number.
bool CopyFilesPGThread::CountFiles(Directory* folder, u32& count)
{
    for (const Descriptor& entry : ListAll(folder))
    {
        if (IsAborted())
            return false;
        if (!IsFolder(entry))
        {
            ++count;
            continue;
        }
        RefPointer<Directory> child = folder->OpenDirectory(entry.name, false);
        if (!child || !CountFiles(child.Get(), count))
            return false;
    }
    return true;
}

bool CopyFilesPGThread::CopyTree(Directory* source, Directory* target, u32& copied, u32 count)
{
    for (const Descriptor& entry : ListAll(source))
    {
        if (IsAborted())
            return false;
        if (IsFolder(entry))
        {
            RefPointer<Directory> from = source->OpenDirectory(entry.name, false);
            RefPointer<Directory> to = target->OpenDirectory(entry.name, true);
            if (!from || !to || !CopyTree(from.Get(), to.Get(), copied, count))
                return false;
            continue;
        }
        if (!CopyFileWritable(source, entry.name, target))
            return false;
        ++copied;
        // Multiplying before the integer division keeps the percentage: 3 of 8 files give 300 / 8
        // = 37. The count must not be zero.
        SetProgress(static_cast<u32>(static_cast<float>(copied) * 100.0f) / count);
    }
    return true;
}

} // namespace VARO
