#pragma once

#include "Base/ObjectRegistryInstantiator.h"

namespace VARO {

class ImageLoader;

// Makes the process-wide image loader, kept in the registry under 'IMLO'.
class ImageLoaderInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override;

    // The registry's loader, made empty on first use; not counted for the
    // caller (the registry keeps it).
    static ImageLoader* Get();
};

} // namespace VARO
