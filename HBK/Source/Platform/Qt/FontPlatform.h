#pragma once

#include "Platform/Qt/Font.h"

namespace VARO {

// The platform's font: a family, a size in points (one point is one pixel),
// weight and slant, which the text engine turns into its own font.
class FontPlatform : public Font
{
public:
    static constexpr u32 kSystemTypeCount = 10;
    // The family every font of the program draws with; names the system does
    // not know fall back to it as well.
    static const char* const kDefaultFamily;
    // The family of the user-interface kinds; the default family stands in for glyphs
    // and systems it lacks.
    static const char* const kInterfaceFamily;

    FontPlatform();

    // Always succeeds: an unknown name falls back to the default family.
    bool InitSystemFont(const SystemFontArgs& args);
    // False for a type above 9.
    bool InitSystemTypeFont(const SystemTypeFontArgs& args);

    const Color& GetColor() const override { return color; }
    const String& GetFamily() const { return family; }
    float GetSize() const { return size; }
    bool IsBold() const { return bold; }
    bool IsItalic() const { return italic; }

private:
    void SetClampedColor(const Color& requested);

    Color color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    String family;
    float size = 0.0f;
    bool bold = false;
    bool italic = false;
};

} // namespace VARO
