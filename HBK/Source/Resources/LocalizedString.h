#pragma once

#include "Base/String.h"

namespace VARO {

// The text of one key in the current language, or "??" + key + "??" when
// there is none; "????" without a key.
class LocalizedString
{
public:
    LocalizedString();
    explicit LocalizedString(const String& key);
    virtual ~LocalizedString() = default;

    // The text of a key, as GetText() of a string made for it.
    static String TextOf(const char* key);

    bool Load(const String& key);
    const String& GetText() const { return text; }

private:
    String text;
};

} // namespace VARO
