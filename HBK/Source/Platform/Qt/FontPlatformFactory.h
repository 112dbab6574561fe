#pragma once

#include "Base/SpecificObjectFactory.h"
#include "Platform/Qt/FontPlatform.h"

namespace VARO {

// Makes platform fonts from the two font records.
class FontPlatformFactory : public SpecificObjectFactory
{
public:
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;
};

} // namespace VARO
