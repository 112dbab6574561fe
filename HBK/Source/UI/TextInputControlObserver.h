#pragma once

#include "Base/Notifier.h"

namespace VARO {

class TextInputControl;

// Hears Return and edits in text inputs; may watch several at once.
class TextInputControlObserver : public ObserverN<TextInputControl, TextInputControlObserver>
{
public:
    virtual void OnTextEntered(TextInputControl* /*sender*/) {}
    virtual void OnTextChanged(TextInputControl* /*sender*/) {}
};

} // namespace VARO
