#pragma once

namespace VARO {

// Base of every argument record handed to an object factory; a creator
// inspects the record's run-time type and refuses records it does not handle.
class ObjectFactoryArgs
{
public:
    virtual ~ObjectFactoryArgs() = default;
};

} // namespace VARO
