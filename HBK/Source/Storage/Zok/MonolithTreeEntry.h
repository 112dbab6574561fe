#pragma once

#include "Base/String.h"
#include "Base/Types.h"
#include "Storage/Attributes.h"
#include "Storage/Times.h"

namespace VARO {

class MonolithTree;
class MonolithTreeDirectory;
class Stream;

// One directory or file of a ZOK archive's directory tree. Records carry a
// 16-bit tag, a flags word, the name as UTF-16 units ending in a 0 unit and
// the size plus 20 (for a file, the total size of its data chunk).
class MonolithTreeEntry
{
public:
    static constexpr u16 DirectoryTag = 1;
    static constexpr u16 FileTag = 2;
    // Tag, flags word, the name's 0 unit and the size field.
    static constexpr u64 EntryPartSize = 16;
    static constexpr u64 StoredSizeBias = 20;

    MonolithTreeEntry(MonolithTree* tree, MonolithTreeDirectory* parent, const String& name,
                      Attributes attributes);
    MonolithTreeEntry(const MonolithTreeEntry&) = delete;
    MonolithTreeEntry& operator=(const MonolithTreeEntry&) = delete;
    virtual ~MonolithTreeEntry();

    // The record after its tag; false for a record that is cut short or damaged.
    [[nodiscard]] virtual bool Read(Stream& stream);
    // The record with its tag.
    virtual void Write(Stream& stream) const;
    virtual u64 GetRecordSize() const;
    // Writes the whole owning tree.
    [[nodiscard]] virtual bool Save();

    bool IsDirectory() const { return (attributes & AttributeDirectory) != 0; }
    const String& GetName() const { return name; }
    Attributes GetAttributes() const { return attributes; }
    void SetAttributes(Attributes value) { attributes = value; }
    const Times& GetTimes() const { return times; }
    void SetTimes(const Times& value) { times = value; }
    u64 GetSize() const { return size; }
    MonolithTreeDirectory* GetParent() const { return parent; }
    MonolithTree* GetTree() const { return tree; }

protected:
    // Why a record that ends before its fields do is refused.
    static constexpr const char* CutShort = "a record is cut short";

    // Notes with the tree why a record is refused; false.
    bool Refuse(const char* reason) const;
    [[nodiscard]] bool ReadEntryPart(Stream& stream);
    void WriteEntryPart(Stream& stream) const;
    u64 GetEntryPartSize() const;

    Attributes attributes;
    String name;
    u64 size = 0;
    Times times;
    MonolithTree* tree;
    MonolithTreeDirectory* parent;
};

} // namespace VARO
