#pragma once

#include "Base/Notifier.h"

namespace VARO {

class TextLayout;

// Hears that a text layout changed and must be measured again.
class TextLayoutObserver : public Observer<TextLayout, TextLayoutObserver>
{
public:
    virtual void OnTextLayoutChanged() = 0;
};

} // namespace VARO
