/*
 * Makes a new TextLocale on each call, returned as an Object.
 */
#include "Resources/TextLocaleInstantiator.h"

#include "Resources/TextLocale.h"

namespace VARO {

RefPointer<Object> TextLocaleInstantiator::Create()
{
    return Make<TextLocale>();
}

} // namespace VARO
