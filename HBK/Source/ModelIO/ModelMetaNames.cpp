#include "ModelIO/ModelMetaNames.h"

#include "Resources/XMLName.h"

namespace VARO {

namespace {

bool Refuse(const char* what, const String& name, String& reason)
{
    reason = String("The ");
    reason.Append(what);
    reason.Append(" \"");
    reason.Append(name);
    reason.Append("\" is not an XML name");
    return false;
}

} // namespace

bool CheckMetaNames(const BasicArray<StorageScene2::Meta>& metas, String& reason)
{
    for (const StorageScene2::Meta& meta : metas)
    {
        if (!IsXMLName(meta.name))
            return Refuse("meta name", meta.name, reason);
        for (const StorageScene2::Meta::Attribute& attribute : meta.attributes)
        {
            if (!IsXMLName(attribute.key))
                return Refuse("meta key", attribute.key, reason);
        }
    }
    return true;
}

} // namespace VARO
