// The brick database's list of designs whose planar connections are always
// rigid, read from its folder as the database's load reads it. A refused file
// says why and leaves no design on the list.

#include "Base/Refusal.h"
#include "BrickDatabase/RigidDesignList.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(RigidDesignListFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile(RigidDesignList::FileName, data, size))
        return;
    RigidDesignList list;
    Refusal refusal;
    if (list.Read(folder.Get(), refusal))
    {
        Fuzz::Check(list.GetDesignIDs().GetSize() <= RigidDesignList::MaximumDesigns, "a read list stays within its cap");
        for (u32 designID : list.GetDesignIDs())
            Fuzz::Check(list.Contains(designID), "every listed design is found");
        return;
    }
    Fuzz::Check(refusal.IsRefused() && !refusal.GetReason().IsEmpty(), "a refused list says why");
    Fuzz::Check(list.GetDesignIDs().IsEmpty(), "a refused list names no design");
}
