// The web service's initialise reply, as XML, handed to the communicator the way the start
// mode hands a reply over: the texts of its elements and its two structured elements.

#include "Base/AString.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "Resources/XMLDOM.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

String ChildText(const XMLDOMNode& reply, const char* name)
{
    const XMLDOMNode* child = reply.FindChild(String(name));
    return child ? child->GetText() : String();
}

InitializeFabrikorResult ReadReply(const XMLDOMNode& reply)
{
    InitializeFabrikorResult result;
    result.collectionURL = ChildText(reply, "collectionURL");
    result.collections = ChildText(reply, "collections");
    result.geometryURL = ChildText(reply, "geometryURL");
    result.installerURL_PC = ChildText(reply, "installerURL_PC");
    result.installerURL_MAC = ChildText(reply, "installerURL_MAC");
    result.shipToCountries = ChildText(reply, "shipToCountries");
    result.generateBGBeforeUpload = ChildText(reply, "generateBGBeforeUpload") != String("false");
    result.configURLs = reply.FindChild(String("configURLs"));
    result.countryCurrency = reply.FindChild(String("countryCurrency"));
    return result;
}

} // namespace

KIVMAKER_FUZZ_TARGET(KIVWebCommunicatorFuzzer)
{
    Fuzz::InitializeProgram();
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!document->Parse(AString(data, static_cast<u32>(size))))
        return;
    // The document is its own root: the reply element.
    const XMLDOMNode* reply = document.Get();
    const RefPointer<KIVWebCommunicator> communicator = Make<KIVWebCommunicator>();
    // Twice: a later reply replaces an earlier one.
    for (int round = 0; round < 2; ++round)
    {
        communicator->SetInitializeResult(ReadReply(*reply));
        Fuzz::Check(communicator->GetCollectionURL().EndsWith(u'/'), "the collection URL ends with a slash");
        Fuzz::Check(communicator->GetGeometryURL().EndsWith(u'/'), "the geometry URL ends with a slash");
        const u32 countries = communicator->GetCountries().GetSize();
        Fuzz::Check(communicator->GetDefaultCountryIndex() < countries ||
                        communicator->GetDefaultCountryIndex() == 0,
                    "the default country is one of the list");
        for (KIVBrands brand : {KIVBrand, QuorvikBrand, BrontelBrand})
            static_cast<void>(communicator->GetUploadModelURLForBrand(brand));
    }
}
