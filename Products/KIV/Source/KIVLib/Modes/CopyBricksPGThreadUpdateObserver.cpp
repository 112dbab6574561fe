/*
 * Passes the progress and the outcome of the brick copy on to the start mode, which decides how
 * the start continues.
 */
#include "KIVLib/Modes/CopyBricksPGThreadUpdateObserver.h"

#include "KIVLib/Modes/StartMode.h"

namespace VARO {

void CopyBricksPGThreadUpdateObserver::OnThreadSucceeded(u32 /*value*/)
{
    startMode->ContinueAfterBricksInstall();
}

void CopyBricksPGThreadUpdateObserver::OnThreadProgress(u32 value, u32 total)
{
    startMode->SetSubStep(value, total);
}

void CopyBricksPGThreadUpdateObserver::OnThreadFailed()
{
    startMode->OnInstallBricksFailed();
}

} // namespace VARO
