/*
 * Presents one node of the archive's tree as a directory. Lookups go to the node, while changes to
 * the archive's structure and loading or checking of member data go to the volume. Opening a file
 * ends in OpenNewMember or OpenExistingMember, which rely on their callers to hold the file system
 * lock. The iteration position is kept in the node, so directory objects for the same node share
 * it.
 */
#include "Storage/Zip/ZipStorageDirectory.h"

#include "Storage/FileSystemLock.h"
#include "Storage/MatchWildcard.h"
#include "Storage/Zip/ZipStorageFile.h"
#include "Storage/Zip/ZipStorageVolume.h"
#include "Storage/Zip/ZipTreeNode.h"

namespace VARO {

namespace {

// Deletes an object that nobody has counted yet through its normal release.
void Discard(Object* object)
{
    // The count goes from zero to one and back, so Release sees the last reference go and the
    // object's usual clean-up runs.
    object->AddRef();
    object->Release();
}

// Checks the member's own write permission first, then whether the handles already open tolerate
// this mode. It must run before the new handle is created, or that handle would be among those it
// is compared with.
bool CanOpen(const ZipFileHeader& member, const OpenMode& mode)
{
    if ((mode & ModeWrite) != 0 && (member.attributes & AttributeWritable) == 0)
        return false;
    return member.handles.Allows(mode);
}

} // namespace

ZipStorageDirectory::ZipStorageDirectory(const String& elementName, Directory* parentDirectory,
                                         ZipStorageVolume* owningVolume, ZipTreeNode* treeNode)
    : Directory(elementName, parentDirectory), volume(owningVolume), node(treeNode)
{
}

ZipStorageDirectory::~ZipStorageDirectory() = default;

bool ZipStorageDirectory::SetAttributes(const Attributes& attributes)
{
    // A node may have no record of its own in the archive, and then there is nowhere to keep the
    // value.
    ZipFileHeader* member = node->GetHeader();
    if (member == nullptr)
        return false;
    // The directory bit is always added, so callers cannot turn the element into a file by leaving
    // it out.
    member->attributes = attributes | AttributeDirectory;
    return true;
}

Attributes ZipStorageDirectory::GetAttributes()
{
    return node->GetAttributes();
}

bool ZipStorageDirectory::SetTimes(const Times& times)
{
    ZipFileHeader* member = node->GetHeader();
    if (member == nullptr)
        return false;
    member->times = times;
    return true;
}

Times ZipStorageDirectory::GetTimes()
{
    return node->GetTimes();
}

Directory* ZipStorageDirectory::OpenElementDirectory(const String& childName)
{
    FileSystemLock lock;
    ZipTreeNode* child = node->FindChild(childName);
    // A file with this name gives null too, just like a missing element.
    if (child == nullptr || !child->IsDirectory())
        return nullptr;
    return new ZipStorageDirectory(child->GetName(), this, volume.Get(), child);
}

bool ZipStorageDirectory::CreateElementDirectory(const String& childName)
{
    FileSystemLock lock;
    // The name is checked here because it becomes part of a member path; an existing child of
    // either kind blocks the creation.
    if (!volume->IsWritable() || !IsSafeComponentName(childName) || node->FindChild(childName) != nullptr)
        return false;
    return volume->AddEntry(childName, true, node.Get(), nullptr, nullptr) != nullptr;
}

File* ZipStorageDirectory::OpenElementFile(const String& childName, const OpenMode& mode, bool create,
                                           const u64* size)
{
    FileSystemLock lock;
    // An existing element takes precedence, so `create` matters only when the name is free. If the
    // name belongs to a directory, the open fails and nothing is created.
    if (ZipTreeNode* child = node->FindChild(childName))
        return OpenExistingMember(child, mode, size);
    if (!create)
        return nullptr;
    return OpenNewMember(childName, mode, size);
}

File* ZipStorageDirectory::OpenNewMember(const String& childName, const OpenMode& mode, const u64* size)
{
    if (!volume->IsWritable() || !IsSafeComponentName(childName))
        return nullptr;
    u32 localSize = 0;
    ZipTreeNode* made = volume->AddEntry(childName, false, node.Get(), &localSize, nullptr);
    if (made == nullptr)
        return nullptr;
    ZipFileHeader* member = made->GetHeader();
    // The data begins right behind the local header, whose size AddEntry reports: a header at 100
    // that takes 35 bytes puts the data at 135.
    member->dataOffset = member->localOffset + localSize;
    ZipStorageFile* file = new ZipStorageFile(made->GetName(), this, mode, volume.Get(), made);
    if (size != nullptr && !file->SetSize(*size))
    {
        Discard(file);
        return nullptr;
    }
    return file;
}

// Runs every check that can refuse the open before it creates the handle. After that the member's
// data is loaded or verified as the mode requires, and only then is a requested size applied.
File* ZipStorageDirectory::OpenExistingMember(ZipTreeNode* child, const OpenMode& mode, const u64* size)
{
    ZipFileHeader* member = child->GetHeader();
    if (member == nullptr || child->IsDirectory() || !CanOpen(*member, mode))
        return nullptr;
    // Only a writing handle makes the volume ready for changes; reading leaves that step out.
    if ((mode & ModeWrite) != 0 && !volume->PrepareForWriting())
        return nullptr;
    if (!volume->PrepareMember(member))
        return nullptr;

    // The handle has to exist before the count is read below, where 1 means that this new handle
    // is the only one. From here on a failure must go through Discard.
    ZipStorageFile* file = new ZipStorageFile(child->GetName(), this, mode, volume.Get(), child);
    // A handle that empties the member at once needs none of its old bytes.
    const bool discardsData =
        size != nullptr && *size == 0 && member->handles.GetOpenHandles() == 1 && !member->HasData();
    // A handle that only reads holds no copy of the member: it reads a stored member from
    // the archive and inflates a deflated one when it is read; here the data is checked.
    const bool readsArchiveDirectly =
        (mode & ModeWrite) == 0 && !member->IsEncrypted() &&
        (member->method == ZipFileHeader::MethodStored || member->method == ZipFileHeader::MethodDeflated);
    // The order of the cases matters. Emptying comes first, so no old data is read. Writers and
    // members that cannot be read directly then go through LoadMemberData, even when blocks are
    // already in memory. Direct readers skip the check if data is held, because their reads no
    // longer depend on the archive's bytes alone; otherwise the check follows the method, and an
    // empty deflated member needs none.
    bool ready = true;
    if (discardsData)
        ready = true;
    else if (!readsArchiveDirectly)
        ready = volume->LoadMemberData(member);
    else if (member->HasData())
        ready = true;
    else if (member->method == ZipFileHeader::MethodStored)
        ready = volume->VerifyStoredMember(member);
    else
        ready = member->uncompressedSize == 0 || volume->VerifyDeflatedMember(member);
    // The size is set last, so growing or shrinking works on data that has been loaded. It is
    // skipped after a failure.
    if (ready && size != nullptr)
        ready = file->SetSize(*size);
    if (!ready)
    {
        Discard(file);
        return nullptr;
    }
    return file;
}

bool ZipStorageDirectory::RemoveElement(const String& childName, bool force)
{
    FileSystemLock lock;
    ZipTreeNode* found = node->FindChild(childName);
    if (!volume->IsWritable() || found == nullptr)
        return false;
    // Holds the node alive through both removals, even after the tree has let go of it.
    RefPointer<ZipTreeNode> child(found);
    // Open members anywhere below would be left with offsets that no longer exist.
    if (child->HasOpenMember() || !volume->PrepareForWriting())
        return false;
    // What lies below goes first, then the element itself. If RemoveTree refuses or fails, the
    // element's own entry is not touched.
    return volume->RemoveTree(child.Get(), force) && volume->RemoveEntry(child.Get());
}

bool ZipStorageDirectory::GetElementAttributes(const String& childName, Attributes& out)
{
    FileSystemLock lock;
    const ZipTreeNode* child = node->FindChild(childName);
    if (child == nullptr)
        return false;
    out = child->GetAttributes();
    return true;
}

bool ZipStorageDirectory::SetElementAttributes(const String& childName, const Attributes& attributes)
{
    FileSystemLock lock;
    const ZipTreeNode* child = node->FindChild(childName);
    // Unlike the matching getter, this also fails for a child without a record, since the value
    // could not be stored.
    if (child == nullptr || child->GetHeader() == nullptr)
        return false;
    ZipFileHeader* member = child->GetHeader();
    // The kind of element follows the name and cannot change.
    member->attributes = static_cast<Attributes>((attributes & ~AttributeDirectory) |
                                                 (member->attributes & AttributeDirectory));
    return true;
}

bool ZipStorageDirectory::GetElementTimes(const String& childName, Times& out)
{
    FileSystemLock lock;
    const ZipTreeNode* child = node->FindChild(childName);
    if (child == nullptr)
        return false;
    out = child->GetTimes();
    return true;
}

bool ZipStorageDirectory::SetElementTimes(const String& childName, const Times& times)
{
    FileSystemLock lock;
    const ZipTreeNode* child = node->FindChild(childName);
    if (child == nullptr || child->GetHeader() == nullptr)
        return false;
    child->GetHeader()->times = times;
    return true;
}

bool ZipStorageDirectory::IsEmpty()
{
    FileSystemLock lock;
    // Directories count as children too, so a directory holding only empty directories is not
    // empty.
    return node->GetChildren().IsEmpty();
}

bool ZipStorageDirectory::ElementDirectoryExists(const BasicArray<String>& components)
{
    FileSystemLock lock;
    // Walks down one component at a time from this directory. A missing element or a file anywhere
    // on the way gives false; an empty list gives true, as it names this directory itself.
    const ZipTreeNode* current = node.Get();
    for (const String& component : components)
    {
        current = current->FindChild(component);
        if (current == nullptr || !current->IsDirectory())
            return false;
    }
    return true;
}

bool ZipStorageDirectory::ElementFileExists(const String& childName)
{
    FileSystemLock lock;
    const ZipTreeNode* child = node->FindChild(childName);
    return child != nullptr && !child->IsDirectory();
}

void ZipStorageDirectory::ListElements(const String& pattern, BasicSet<Descriptor>& out)
{
    FileSystemLock lock;
    for (const auto& entry : node->GetChildren())
    {
        const ZipTreeNode* child = entry.second.Get();
        if (!MatchWildcard(child->GetName(), pattern))
            continue;
        // The values are copied while the lock is held, so the caller can use the result without
        // it. A child without a record is listed with size 0.
        Descriptor descriptor;
        descriptor.name = child->GetName();
        descriptor.attributes = child->GetAttributes();
        descriptor.times = child->GetTimes();
        descriptor.size = child->GetHeader() != nullptr ? child->GetHeader()->uncompressedSize : 0;
        out.Insert(descriptor);
    }
}

// Iteration ----------------------------------------------------------------

void ZipStorageDirectory::SeekIterationFile(const String& from, bool skipFrom)
{
    // Continues from a name rather than a kept iterator, so members may come and go between calls.
    // If "b" was removed after being visited, the lower bound of "b" is already "c", and stepping
    // further would miss it; hence the step happens only when the name itself is found.
    ZipTreeNode::Children& nodeChildren = node->GetChildren();
    auto found = nodeChildren.LowerBound(from);
    if (skipFrom && found != nodeChildren.end() && found->first.EqualsNoCase(from))
        ++found;
    // The iteration yields files only, so directories are passed over wherever it lands.
    while (found != nodeChildren.end() && found->second->IsDirectory())
        ++found;
    node->iterationAtEnd = found == nodeChildren.end();
    node->iterationName = node->iterationAtEnd ? String() : found->first;
}

void ZipStorageDirectory::IterateFirst()
{
    FileSystemLock lock;
    // Starting again is allowed at any time; the seek replaces both the remembered name and the
    // end state.
    node->iterationActive = true;
    SeekIterationFile(String(), false);
}

RefPointer<File> ZipStorageDirectory::IterateOpenFile(const OpenMode& mode, const u64* size)
{
    FileSystemLock lock;
    if (node->iterationAtEnd)
        return nullptr;
    ZipTreeNode* child = node->FindChild(node->iterationName);
    // The current file may have been removed since the last step. That gives null although the
    // iteration is not at its end, and IterateNext can still go on from the remembered name.
    if (child == nullptr)
        return nullptr;
    return RefPointer<File>(OpenExistingMember(child, mode, size));
}

void ZipStorageDirectory::IterateNext()
{
    FileSystemLock lock;
    // At the end the remembered name is empty, and seeking from it would start the iteration over.
    if (!node->iterationAtEnd)
        SeekIterationFile(node->iterationName, true);
}

bool ZipStorageDirectory::IterateIsAtEnd()
{
    FileSystemLock lock;
    return node->iterationAtEnd;
}

bool ZipStorageDirectory::IterateIsActive()
{
    FileSystemLock lock;
    return node->iterationActive;
}

void ZipStorageDirectory::IterateClear()
{
    FileSystemLock lock;
    // Only the active mark is cleared. The name and the end state stay as they were until
    // IterateFirst sets them anew.
    node->iterationActive = false;
}

bool ZipStorageDirectory::HasUnwrittenChanges()
{
    FileSystemLock lock;
    // The answer is for the whole volume, not just for the members below this directory.
    return volume->HasUnwrittenChanges();
}

bool ZipStorageDirectory::WriteBackUnwrittenChanges()
{
    return volume->WriteBackUnwritten();
}

} // namespace VARO
