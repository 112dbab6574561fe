#pragma once

#include "Storage/RegisterStorageFactories.h"

namespace VARO::Testing {

// Registration answers true once per process; every fixture asks through here.
inline bool StartStorageOnce()
{
    static const bool registered = RegisterStorageFactories();
    return registered;
}

} // namespace VARO::Testing
