#pragma once

#include "Base/Command.h"

namespace VARO {

class EditMode;

// Runs the edit mode's start help; the new-model command runs it after a new model.
class ShowStartHelpCommand : public Command
{
public:
    // The edit mode is not counted: it outlives its commands.
    explicit ShowStartHelpCommand(EditMode* mode);

    void Do() override;

private:
    EditMode* editMode;
};

} // namespace VARO
