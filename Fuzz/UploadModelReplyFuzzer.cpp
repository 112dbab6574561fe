// The web service's reply to the model upload, read the way the call reads it.

#include "Base/AString.h"
#include "KIVLib/Web/UploadModelCaller.h"
#include "Resources/XMLDOM.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

KIVMAKER_FUZZ_TARGET(UploadModelReplyFuzzer)
{
    Fuzz::InitializeProgram();
    const std::string body(reinterpret_cast<const char*>(data), size);
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!document->Parse(AString(body.c_str())))
        return;
    const RefPointer<UploadModelCaller> caller = Make<UploadModelCaller>();
    if (caller->ReadReply(document.Get()))
        Fuzz::Check(caller->GetError().IsEmpty() && !caller->GetResultURL().IsEmpty(),
                    "only a result without an error is an upload");
}
