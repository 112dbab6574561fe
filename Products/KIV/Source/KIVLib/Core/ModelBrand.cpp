/*
 * Searches the model's meta groups for a brand name; the first one found decides, even when its
 * conversion fails, and a "Brand" group without a "name" is passed over.
 */
#include "KIVLib/Core/ModelBrand.h"

#include "Connectivity/StorageScene2.h"

namespace VARO {

bool ReadBrandFromMeta(const StorageScene2& model, KIVBrands& brand)
{
    for (const StorageScene2::Meta& meta : model.metas)
    {
        if (meta.name != String("Brand"))
            continue;
        for (const StorageScene2::Attribute& attribute : meta.attributes)
        {
            if (attribute.key != String("name"))
                continue;
            u32 pos = 0;
            return FromString(brand, attribute.value, pos);
        }
    }
    return false;
}

} // namespace VARO
