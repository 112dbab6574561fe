#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// A form body for the web service, "name=value" fields joined by "&". Every value is
// percent-encoded (texts as UTF-8), so no value can add or change a field.
class WebForm
{
public:
    void Add(const char* name, const String& value);
    void Add(const char* name, const AString& value);
    void Add(const char* name, u32 value);

    const AString& GetText() const { return text; }

    // Every byte but letters, digits and "-._~" as "%XX".
    static void AppendEncoded(const void* bytes, u32 count, AString& out);

private:
    void AddName(const char* name);

    AString text;
};

} // namespace VARO
