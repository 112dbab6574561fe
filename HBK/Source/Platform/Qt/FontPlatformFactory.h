#pragma once

#include "Base/SpecificObjectFactory.h"
#include "Platform/Qt/FontPlatform.h"

namespace VARO {

// Makes platform fonts from the two font records.
class FontPlatformFactory : public SpecificObjectFactory
{
public:
    Object* Create(ObjectFactoryArgs* args) override;
};

} // namespace VARO
