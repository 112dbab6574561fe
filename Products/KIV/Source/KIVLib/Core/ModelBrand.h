#pragma once

#include "Base/KIVBrands.h"

namespace VARO {

class StorageScene2;

// The brand named by the first "name" attribute of a "Brand" meta group of the model;
// false, brand unchanged, when there is none or it names no brand.
bool ReadBrandFromMeta(const StorageScene2& model, KIVBrands& brand);

} // namespace VARO
