#pragma once

#include "Base/Types.h"

namespace VARO {

class PrimitiveElement;

// Told which elements the collision test of a batch insertion turned away.
class BatchInsertCollisionObserver
{
public:
    virtual ~BatchInsertCollisionObserver() = default;
    virtual void OnRejected(PrimitiveElement* kept, u32 keptVolume, PrimitiveElement* rejected,
                            u32 rejectedVolume) = 0;
    virtual void OnBothRejected(PrimitiveElement* first, u32 firstVolume, PrimitiveElement* second,
                                u32 secondVolume) = 0;
};

} // namespace VARO
