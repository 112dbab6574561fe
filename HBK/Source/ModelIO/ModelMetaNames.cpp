/*
 * Checks meta names and attribute keys, stopping at the first bad one so that the refusal names
 * just that.
 */
#include "ModelIO/ModelMetaNames.h"

#include "Resources/XMLName.h"

namespace VARO {

namespace {

bool RefuseMetaName(const char* what, const String& name, Refusal& refusal)
{
    // A key "1a" gives: The meta key "1a" is not an XML name.
    String reason("The ");
    reason.Append(what);
    reason.Append(" \"");
    reason.Append(name);
    reason.Append("\" is not an XML name");
    return refusal.Refuse(reason);
}

} // namespace

bool CheckMetaNames(const BasicArray<StorageScene2::Meta>& metas, Refusal& refusal)
{
    for (const StorageScene2::Meta& meta : metas)
    {
        if (!IsXMLName(meta.name))
            return RefuseMetaName("meta name", meta.name, refusal);
        // Attribute values are not checked, as they need not be names.
        for (const StorageScene2::Meta::Attribute& attribute : meta.attributes)
        {
            if (!IsXMLName(attribute.key))
                return RefuseMetaName("meta key", attribute.key, refusal);
        }
    }
    return true;
}

} // namespace VARO
