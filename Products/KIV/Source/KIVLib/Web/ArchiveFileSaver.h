#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "KIVLib/Web/FileSaver.h"

namespace VARO {

class Directory;
class Object;
class Path;

// Merges a downloaded zip archive into a target folder, one file per tick. Nothing it
// writes leaves the target: paths are checked before the first file is written, each file
// is saved whole or not at all, and an archive over the limits is refused before anything
// is merged. A body that is no archive fails.
class ArchiveFileSaver : public FileSaver
{
public:
    enum UpdateType : u32
    {
        Add = 0,
        Overwrite = 1,
        Copy = 2,
        Remove = 3,
    };
    using Entry = Pair<UpdateType, BasicArray<String>>;

    // What one archive may hold: files, and their bytes in all.
    struct Limits
    {
        u32 entries;
        u64 bytes;
    };
    static constexpr Limits DefaultLimits{20000, 512ull * 1024 * 1024};
    static constexpr u64 NoLimit = ~0ull;

    ArchiveFileSaver(Directory* target, const Path& archive);
    ~ArchiveFileSaver() override;

    void SetLimits(const Limits& newLimits) { limits = newLimits; }

    void Start() override;
    void Update() override;
    virtual void CollectEntries(Directory* directory, const BasicArray<String>& components);

    const BasicArray<Entry>& GetEntries() const { return entries; }

    // Copies one file from source to the same or another place below target, made whole
    // beside the old one before it takes its place; false for a file over maxBytes or a
    // place outside target.
    static bool SaveFile(Directory* source, const BasicArray<String>& from, Directory* target,
                         const BasicArray<String>& to, u64 maxBytes);
    // Whether every component of a path from outside may be used below a folder.
    static bool IsSafePath(const BasicArray<String>& components);

protected:
    Directory* GetSource() const { return source.Get(); }
    void SetSource(const RefPointer<Directory>& directory) { source = directory; }
    void AppendEntry(UpdateType type, const BasicArray<String>& components);
    // The merge cannot go on: nothing is applied and the first tick reports failure.
    void Refuse(const char* reason);

private:
    bool Apply(const Entry& entry);
    void End();

    RefPointer<Directory> source;
    RefPointer<Directory> target;
    RefPointer<Object> archive;
    BasicArray<Entry> entries;
    u32 nextIndex = 0;
    Limits limits = DefaultLimits;
    u64 collectedBytes = 0;
    Refusal refusal;
};

} // namespace VARO
