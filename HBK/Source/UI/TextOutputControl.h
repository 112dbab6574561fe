#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/ArrayLayoutControl.h"

namespace VARO {

class Font;

// A column of one-line texts, newest at the bottom, that drops its oldest
// lines while it is taller than its height limit; the newest line always
// stays.
class TextOutputControl : public ArrayLayoutControl
{
public:
    static constexpr u32 DefaultLineWidth = 10000;
    static constexpr u32 DefaultMaximumHeight = 2000;

    explicit TextOutputControl(ControlManager* manager);

    // Stacks the lines top-down and sizes the column to them.
    virtual void InitializeLayout();
    // Every line, old and new, takes the font.
    void SetFont(Font* newFont);
    Font* GetFont() const { return font.Get(); }
    // An empty text adds nothing.
    void AddLine(const String& text);
    u32 GetMaximumHeight() const { return maximumHeight; }

private:
    ControlManager* manager;
    RefPointer<Font> font;
    u32 lineWidth = DefaultLineWidth;
    u32 maximumHeight = DefaultMaximumHeight;
};

} // namespace VARO
