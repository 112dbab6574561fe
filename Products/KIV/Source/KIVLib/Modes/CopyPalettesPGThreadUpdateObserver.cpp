/*
 * Passes the progress and the outcome of the palette copy on to the start mode, which launches or
 * handles the failure.
 */
#include "KIVLib/Modes/CopyPalettesPGThreadUpdateObserver.h"

#include "KIVLib/Modes/StartMode.h"

namespace VARO {

void CopyPalettesPGThreadUpdateObserver::OnThreadSucceeded(u32 /*value*/)
{
    startMode->ScheduleLaunch();
}

void CopyPalettesPGThreadUpdateObserver::OnThreadProgress(u32 value, u32 total)
{
    startMode->SetSubStep(value, total);
}

void CopyPalettesPGThreadUpdateObserver::OnThreadFailed()
{
    startMode->OnRestorePalettesFailed();
}

} // namespace VARO
