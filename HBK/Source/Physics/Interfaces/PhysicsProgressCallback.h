#pragma once


namespace VARO {

// Told how far a long placement test has come. Not counted.
class PhysicsProgressCallback
{
protected:
    ~PhysicsProgressCallback() = default;
};

} // namespace VARO
