// The web service's reply to the initialise call, read the way the call reads it (the body
// up to its first zero byte, as XML) and, when it reads, handed to the communicator.

#include "Base/AString.h"
#include "KIVLib/Web/InitializeFabrikorCaller.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "Resources/XMLDOM.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

KIVMAKER_FUZZ_TARGET(InitializeFabrikorReplyFuzzer)
{
    Fuzz::InitializeProgram();
    const std::string body(reinterpret_cast<const char*>(data), size);
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!document->Parse(AString(body.c_str())))
        return;
    const RefPointer<InitializeFabrikorCaller> caller = Make<InitializeFabrikorCaller>();
    if (!caller->ReadReply(document.Get()))
        return;
    const RefPointer<KIVWebCommunicator> communicator = Make<KIVWebCommunicator>();
    communicator->SetInitializeResult(caller->GetResult());
    Fuzz::Check(communicator->GetGeometryURL().EndsWith(u'/'), "the geometry URL ends with a slash");
    Fuzz::Check(communicator->GetCountries().IsEmpty() ||
                    communicator->GetDefaultCountryIndex() < communicator->GetCountries().GetSize(),
                "the default country is one of the list");
}
