#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Refusal.h"
#include "Base/Types.h"
#include "Storage/Zok/ZokkChunk.h"

namespace VARO {

class MonolithTreeDirectory;

// The directory tree of a ZOK archive, kept whole in one data chunk: read
// once when the archive is mounted and written back whole after each change.
class MonolithTree
{
public:
    // Deeper trees are refused as damaged.
    static constexpr u32 MaxDepth = 128;

    explicit MonolithTree(RefPointer<ZokkChunk> treeChunk);
    MonolithTree(const MonolithTree&) = delete;
    MonolithTree& operator=(const MonolithTree&) = delete;
    virtual ~MonolithTree();

    // A refusal is traced in one line that names the archive and the reason.
    [[nodiscard]] bool Read();
    [[nodiscard]] bool Write();
    // The root record in the tree's byte order.
    [[nodiscard]] bool Serialize(BasicArray<u8>& out) const;
    // Builds the tree from a root record.
    [[nodiscard]] bool Parse(const u8* data, u64 size);
    // Why the last Read or Parse refused the tree; null after a success.
    const char* GetRefusal() const { return refusal.IsRefused() ? refusal.GetReasonUTF8() : nullptr; }
    // For the records being read: notes why the tree is refused; false.
    bool Refuse(const char* reason);

    MonolithTreeDirectory* GetRoot() const { return root; }
    bool IsLittleEndian() const { return littleEndian; }
    void SetLittleEndian(bool value) { littleEndian = value; }

private:
    bool ReadChunk();

    MonolithTreeDirectory* root;
    Refusal refusal;
    bool littleEndian = false;
    RefPointer<ZokkChunk> chunk;
};

} // namespace VARO
