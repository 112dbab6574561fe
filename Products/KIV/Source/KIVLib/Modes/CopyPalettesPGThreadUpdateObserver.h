#pragma once

#include "KIVLib/Modes/PGThreadUpdateObserver.h"

namespace VARO {

// The copy of the shipped palette collections back into the user's palettes
// folder: on success the start launches.
class CopyPalettesPGThreadUpdateObserver : public PGThreadUpdateObserver
{
public:
    using PGThreadUpdateObserver::PGThreadUpdateObserver;

protected:
    void OnThreadSucceeded(u32 value) override;
    void OnThreadProgress(u32 value, u32 total) override;
    void OnThreadFailed() override;
};

} // namespace VARO
