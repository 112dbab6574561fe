#pragma once

#include "Base/Types.h"

namespace VARO {

// Told how far a long placement test has come. Not counted.
class PhysicsProgressCallback
{
public:
    // After element index of count was tested; false stops the test.
    virtual bool Progress(u32 index, u32 count) = 0;

protected:
    ~PhysicsProgressCallback() = default;
};

} // namespace VARO
