/*
 * Builds the shared exception on first use and returns its address.
 */
#include "Base/Exception.h"

namespace VARO {

RangeException* RangeException::Get()
{
    static RangeException instance;
    return &instance;
}

} // namespace VARO
