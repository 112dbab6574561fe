#pragma once

namespace VARO {

class BrickCatalog;

// Hinges, ball joints, rails, sliders and wheels.
class JointFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
