/*
 * Maps brand values to names and palette numbers, and names back to brands. Reading accepts more
 * names than writing gives, so a brand read as Talvos is written again as Brontel.
 */
#include "Base/KIVBrands.h"

#include "Base/String.h"
#include "Base/ValueText.h"

namespace VARO {

namespace {

struct BrandName
{
    const char* name;
    KIVBrands brand;
};

// Tried in this order; only the first name of each brand is ever written.
constexpr BrandName brandNames[] = {
    {"KIV", KIVBrand},   {"Sempra", KIVBrand},      {"Quorvik", QuorvikBrand}, {"Talvos", BrontelBrand},
    {"Irrim", KIVBrand}, {"Brontel", BrontelBrand}, {"Halvard", BrontelBrand},
};

} // namespace

void ToString(KIVBrands brand, String& out)
{
    switch (brand)
    {
    case KIVBrand:
        out = "KIV";
        break;
    case QuorvikBrand:
        out = "Quorvik";
        break;
    case BrontelBrand:
        out = "Brontel";
        break;
    }
}

bool FromString(KIVBrands& brand, const String& text, u32& pos)
{
    for (const BrandName& entry : brandNames)
    {
        if (MatchToken(String(entry.name), text, pos, u','))
        {
            brand = entry.brand;
            return true;
        }
    }
    return false;
}

bool IsBrontelBrand(KIVBrands brand)
{
    return brand == BrontelBrand;
}

bool IsQuorvikBrand(KIVBrands brand)
{
    return brand == QuorvikBrand;
}

u32 GetPaletteBrand(KIVBrands brand)
{
    // These numbers are not the enum's: BrontelBrand is 2 there but 1 here, and QuorvikBrand is 1
    // there but 2 here, so a cast cannot replace the switch.
    switch (brand)
    {
    case KIVBrand:
        return 0;
    case BrontelBrand:
        return 1;
    default:
        return 2;
    }
}

void GetPaletteBrands(BasicArray<u32>& out, KIVBrands brand)
{
    out.Clear();
    const u32 paletteBrand = GetPaletteBrand(brand);
    out.Append(paletteBrand);
    // KIVBrand thus gives 0 and 2, BrontelBrand 1 alone, and QuorvikBrand or an unknown value 2
    // alone.
    if (paletteBrand == 0)
        out.Append(2);
}

} // namespace VARO
