/*
 * Decides whether a new handle may join those open on a file, using counters instead of a list of
 * handles. Allows only tests; the caller follows it with Add, and with Remove on close.
 */
#include "Storage/ShareModeCounts.h"

#include "Base/Assertions.h"

namespace VARO {

namespace {

u32 CountOf(bool counted)
{
    return counted ? 1 : 0;
}

} // namespace

// The first two tests apply what open handles refuse, the last two what the newcomer refuses.
// After one Read|ShareRead handle, a second one passes, while a Write|ShareRead handle fails
// because notSharingWrite is 1.
bool ShareModeCounts::Allows(const OpenMode& mode) const
{
    if ((mode & ModeRead) != 0 && notSharingRead > 0)
        return false;
    if ((mode & ModeWrite) != 0 && notSharingWrite > 0)
        return false;
    if ((mode & ModeShareRead) == 0 && readers > 0)
        return false;
    if ((mode & ModeShareWrite) == 0 && writers > 0)
        return false;
    return true;
}

void ShareModeCounts::Add(const OpenMode& mode)
{
    ++openHandles;
    readers += CountOf((mode & ModeRead) != 0);
    writers += CountOf((mode & ModeWrite) != 0);
    notSharingRead += CountOf((mode & ModeShareRead) == 0);
    notSharingWrite += CountOf((mode & ModeShareWrite) == 0);
}

// Needs the same mode that was given to Add; another one would unbalance the unsigned counters or
// wrap them below 0.
void ShareModeCounts::Remove(const OpenMode& mode)
{
    VARO_ASSERT(openHandles > 0, "a handle closed that was never counted");
    --openHandles;
    readers -= CountOf((mode & ModeRead) != 0);
    writers -= CountOf((mode & ModeWrite) != 0);
    notSharingRead -= CountOf((mode & ModeShareRead) == 0);
    notSharingWrite -= CountOf((mode & ModeShareWrite) == 0);
}

} // namespace VARO
