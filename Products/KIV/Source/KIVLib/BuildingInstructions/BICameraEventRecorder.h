#pragma once

#include "KIVLib/BuildingInstructions/BIBrick.h"

namespace VARO {

// What the generators need of the camera-change finder: it hears which bricks come off, in
// order, and writes them back as a building order with the camera changes among them.
class BICameraEventRecorder
{
public:
    virtual ~BICameraEventRecorder() = default;

    virtual void Initialize(const BIBrick::PrimitiveSet& primitives) = 0;
    // False when the brick could not be looked at; its events are written all the same.
    virtual bool RemoveBrick(BIBrick* brick) = 0;
    // Appends the recorded bricks' events, the last removed first.
    virtual void InsertCameraEvents(BIBrick::EventList& events) = 0;
};

} // namespace VARO
