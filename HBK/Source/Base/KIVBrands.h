#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

class String;

// The product brands the application can run as. Values outside the three named ones may
// arrive from callers and are handled by each function below.
enum KIVBrands : u32
{
    KIVBrand = 0,
    QuorvikBrand = 1,
    BrontelBrand = 2
};

// Replaces out with the brand's name; leaves it unchanged for an unknown value.
void ToString(KIVBrands brand, String& out);
// Reads a brand name, or one of the older names standing for a brand, as a whole token at
// pos; changes nothing when none matches.
bool FromString(KIVBrands& brand, const String& text, u32& pos);

bool IsBrontelBrand(KIVBrands brand);
bool IsQuorvikBrand(KIVBrands brand);
// The palette brand a brand shows; unknown values give 2.
u32 GetPaletteBrand(KIVBrands brand);
// Every palette brand a brand shows.
void GetPaletteBrands(BasicArray<u32>& out, KIVBrands brand);

} // namespace VARO
