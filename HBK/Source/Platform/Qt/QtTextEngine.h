#pragma once

#include "Platform/Qt/TextEngine.h"

namespace VARO {

// The platform's text engine, on QTextLayout; needs the Qt application.
class QtTextEngine : public TextEngine
{
public:
    std::unique_ptr<TextFrame> Layout(const String& text, const FontPlatform& font, Alignment alignment, u32 width,
                                      bool truncate) override;
};

} // namespace VARO
