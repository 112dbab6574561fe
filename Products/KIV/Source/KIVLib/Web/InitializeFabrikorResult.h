#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Resources/XMLDOMNode.h"

namespace VARO {

// The web service's reply to the initialise call: the texts of its elements and the two
// elements that carry structure, null when absent.
struct InitializeFabrikorResult
{
    String collectionURL;
    String collections;
    String geometryURL;
    String installerURL_PC;
    String installerURL_MAC;
    // Empty when the reply names none.
    String installerURL_LINUX;
    String shipToCountries;
    bool generateBGBeforeUpload = true;
    RefPointer<XMLDOMNode> configURLs;
    RefPointer<XMLDOMNode> countryCurrency;
    // The application version the service offers: major, minor, product and a fourth part.
    u32 applicationVersion[4] = {0, 0, 0, 0};
};

} // namespace VARO
