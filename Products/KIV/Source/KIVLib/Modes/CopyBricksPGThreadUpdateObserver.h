#pragma once

#include "KIVLib/Modes/PGThreadUpdateObserver.h"

namespace VARO {

// The copy of the shipped brick database: on success the start goes on with
// the brick updates (online) or the palettes (offline).
class CopyBricksPGThreadUpdateObserver : public PGThreadUpdateObserver
{
public:
    using PGThreadUpdateObserver::PGThreadUpdateObserver;

protected:
    void OnThreadSucceeded(u32 value) override;
    void OnThreadProgress(u32 value, u32 total) override;
    void OnThreadFailed() override;
};

} // namespace VARO
