#pragma once

#include "Base/Object.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/Version.h"

namespace VARO {

// The graphics hardware and its driver, as a block of text for diagnostics.
// Nothing fills the hardware fields on this platform; they keep their start values.
class GraphicsCardInfo : public virtual Object
{
public:
    virtual String ToString() const;

    String productName;
    String vendor;
    String driverDate;
    Version driverVersion{0, 0, 0, 0};
    u32 memoryMB = 0;
    String installedDrivers;
};

} // namespace VARO
