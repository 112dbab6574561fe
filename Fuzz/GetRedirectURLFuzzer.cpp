// The page address in the reply to the redirect call, extracted the way the call does.

#include "Base/AString.h"
#include "KIVLib/Web/GetRedirectURLCaller.h"
#include "KIVLib/Web/KIVWebObserver.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

KIVMAKER_FUZZ_TARGET(GetRedirectURLFuzzer)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    String url;
    if (GetRedirectURLCaller::ExtractRedirectURL(AString(body.c_str()), url))
        Fuzz::Check(KIVWebObserver::IsServiceAddress(url), "only an https address is followed");
}
