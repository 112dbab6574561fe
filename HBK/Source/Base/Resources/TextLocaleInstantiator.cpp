/*
 * Creates a TextLocale and hands it on as a counted Object.
 */
#include "Base/Resources/TextLocaleInstantiator.h"

#include "Base/Resources/TextLocale.h"

namespace VARO {

RefPointer<Object> TextLocaleInstantiator::Create()
{
    return RefPointer<Object>(new TextLocale());
}

} // namespace VARO
