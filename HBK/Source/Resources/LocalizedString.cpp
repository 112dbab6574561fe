#include "Resources/LocalizedString.h"

#include "Resources/TextLocale.h"

namespace VARO {

LocalizedString::LocalizedString() : text("????") {}

LocalizedString::LocalizedString(const String& key)
{
    Load(key);
}

String LocalizedString::TextOf(const char* key)
{
    return LocalizedString(String(key)).GetText();
}

bool LocalizedString::Load(const String& key)
{
    const RefPointer<TextLocale> locale = TextLocale::Get();
    // An empty table entry counts as missing.
    if (locale && locale->HasTablePath() && locale->Lookup(locale->GetTablePath(), key, text) &&
        !text.IsEmpty())
        return true;
    text = String("??");
    text.Append(key);
    text.Append("??");
    return false;
}

} // namespace VARO
