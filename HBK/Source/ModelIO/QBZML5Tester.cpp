#include "ModelIO/QBZML5Tester.h"

#include "ModelIO/ModelLoaderQBZML5.h"

namespace VARO {

bool QBZML5Tester::Test(XMLDOMNodeAString* root)
{
    return root != nullptr && loader.CheckRoot(*root);
}

} // namespace VARO
