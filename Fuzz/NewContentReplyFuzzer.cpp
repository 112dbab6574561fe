// The web service's reply to the new-content call, read the way the call reads it.

#include "Base/AString.h"
#include "KIVLib/Web/NewContentCaller.h"
#include "Resources/XMLDOM.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

KIVMAKER_FUZZ_TARGET(NewContentReplyFuzzer)
{
    Fuzz::InitializeProgram();
    const std::string body(reinterpret_cast<const char*>(data), size);
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!document->Parse(AString(body.c_str())))
        return;
    const RefPointer<NewContentCaller> caller = Make<NewContentCaller>();
    if (caller->ReadReply(document.Get()))
        Fuzz::Check(caller->GetOfferedVersion().build == 0, "the offered version has three parts");
}
