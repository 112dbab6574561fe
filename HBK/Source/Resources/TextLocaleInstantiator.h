/*
 * Lets a TextLocale be created through the general ObjectRegistryInstantiator interface.
 */
#pragma once

#include "Base/ObjectRegistryInstantiator.h"

namespace VARO {

class TextLocaleInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override;
};

} // namespace VARO
