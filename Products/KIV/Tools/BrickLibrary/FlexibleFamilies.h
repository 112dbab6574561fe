#pragma once

namespace VARO {

class BrickCatalog;

// Flexible parts: a chain of bones joined by ball joints that bend within set angles.
class FlexibleFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
