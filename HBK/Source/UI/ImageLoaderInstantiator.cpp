/*
 * Ties the image loader to the object registry: Get passes an instantiator whose Create supplies
 * the loader, and casts the registry's object back.
 */
#include "UI/ImageLoaderInstantiator.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "UI/ImageLoader.h"

namespace VARO {

RefPointer<Object> ImageLoaderInstantiator::Create()
{
    return Make<ImageLoader>();
}

ImageLoader* ImageLoaderInstantiator::Get()
{
    ImageLoaderInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("IMLO"), instantiator);
    return dynamic_cast<ImageLoader*>(object.Get());
}

} // namespace VARO
