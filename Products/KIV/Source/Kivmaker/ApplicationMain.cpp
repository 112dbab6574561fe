/*
 * Runs the program through a local object, whose destructor tears down after a failed start.
 */
#include "Kivmaker/ApplicationMain.h"

#include "Kivmaker/StartupSequence.h"

namespace VARO {

int ApplicationMain(const BasicArray<String>& arguments)
{
    StartupSequence sequence(arguments);
    return sequence.Run();
}

} // namespace VARO
