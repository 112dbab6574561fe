/*
 * Loads a list of design numbers from an XML file in a folder and answers membership queries on
 * it. Read empties the list, then appends to it while walking the root's children, so a refusal
 * part way through has to drop what was already added; one helper does that and records the
 * reason. Contains scans whatever the last Read left.
 */
#include "BrickDatabase/RigidDesignList.h"

#include "Base/Refusal.h"
#include "Resources/XMLDOMAString.h"
#include "Storage/Directory.h"
#include "Storage/File.h"

namespace VARO {

namespace {

// Decimal digits only, within 32 bits.
bool ParseDesignID(const AString& text, u32& designID)
{
    // Without this test an empty text would skip the loop and pass as design 0.
    if (text.IsEmpty())
        return false;
    u64 value = 0;
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<u64>(c - '0');
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so the u64 cannot wrap however long the text is: "4294967295" passes, "4294967296" fails
        // at its last digit.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    designID = static_cast<u32>(value);
    return true;
}

bool RefuseRigidDesignList(const char* reason, BasicArray<u32>& list, Refusal& refusal)
{
    list.Clear();
    return refusal.Refuse(reason);
}

} // namespace

bool RigidDesignList::Read(Directory* folder, Refusal& refusal)
{
    designIDs.Clear();
    RefPointer<File> file = folder ? folder->OpenFile(String(FileName), ModeRead, false, nullptr) : nullptr;
    if (!file)
        return true;
    if (file->GetSize() > MaximumFileSize)
        return RefuseRigidDesignList("the file is too large", designIDs, refusal);
    XMLDOMAString document;
    if (!document.Load(file.Get(), nullptr))
        return RefuseRigidDesignList("the file is no XML", designIDs, refusal);
    if (document.GetName() != AString(RootElement))
        return RefuseRigidDesignList("the root element is not RigidDesigns", designIDs, refusal);
    for (const RefPointer<XMLDOMNodeAString>& child : document.GetChildren())
    {
        // Children with other names are skipped, not refused.
        if (child->GetName() != AString(DesignElement))
            continue;
        AString text;
        u32 designID = 0;
        if (!child->GetAttribute(AString(DesignIDAttribute), text) || !ParseDesignID(text, designID))
            return RefuseRigidDesignList("a Design element has no decimal designID", designIDs, refusal);
        // Tested before the append, so entry 4096 is still accepted and the next one refuses the
        // whole list. Repeated designs count each time.
        if (designIDs.GetSize() == MaximumDesigns)
            return RefuseRigidDesignList("the list names too many designs", designIDs, refusal);
        designIDs.Append(designID);
    }
    return true;
}

bool RigidDesignList::Contains(u32 designID) const
{
    for (u32 listed : designIDs)
        if (listed == designID)
            return true;
    return false;
}

} // namespace VARO
