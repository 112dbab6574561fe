/*
 * Fills a platform font from one of two records: a named font takes its values from the record, a
 * user-interface kind takes its weight, and its size unless one is given, from the table. Both
 * store the colour first, clamped to 0 to 1.
 */
#include "Platform/Qt/FontPlatform.h"

#include <algorithm>

namespace VARO {

namespace {

struct SystemType
{
    float size;
    bool bold;
};

// The user-interface kinds by type: emphasised system, push button, label,
// menu item, menu title, system (message), utility window title, system,
// window title, small system (tool tips).
constexpr SystemType kSystemTypes[FontPlatform::kSystemTypeCount] = {
    {13.0f, true},  {13.0f, false}, {10.0f, false}, {14.0f, false}, {14.0f, false},
    {13.0f, false}, {11.0f, false}, {13.0f, false}, {13.0f, false}, {11.0f, false},
};

} // namespace

const char* const FontPlatform::kDefaultFamily = "DejaVu Sans";
const char* const FontPlatform::kInterfaceFamily = "Inter";

FontPlatform::FontPlatform() : family(kDefaultFamily) {}

void FontPlatform::SetClampedColor(const Color& requested)
{
    color = Color(std::clamp(requested.r, 0.0f, 1.0f), std::clamp(requested.g, 0.0f, 1.0f),
                  std::clamp(requested.b, 0.0f, 1.0f), std::clamp(requested.a, 0.0f, 1.0f));
}

bool FontPlatform::InitSystemFont(const SystemFontArgs& args)
{
    SetClampedColor(args.color);
    // An empty name keeps the default family set by the constructor.
    if (!args.name.IsEmpty())
        family = args.name;
    size = static_cast<float>(args.size);
    bold = args.bold;
    italic = args.italic;
    return true;
}

bool FontPlatform::InitSystemTypeFont(const SystemTypeFontArgs& args)
{
    SetClampedColor(args.color);
    // Checked before the table is indexed; only the colour has changed by then.
    if (args.type >= kSystemTypeCount)
        return false;
    const SystemType& kind = kSystemTypes[args.type];
    family = kInterfaceFamily;
    // Type 2 with size 0 gets 10 points from the table; with size 16 it gets 16.
    size = args.size != 0 ? static_cast<float>(args.size) : kind.size;
    bold = kind.bold;
    return true;
}

} // namespace VARO
