#pragma once

#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

class PhysicsHingeConnection : public PhysicsConnection
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual bool SetAngle(bool side, float angle) = 0;
    // Side true turns the connection's first element.
    virtual bool Change(bool side, float delta) = 0;
    virtual bool ChangeUnlimited(bool side, float delta) = 0;
    virtual float GetAngle() = 0;
};

} // namespace VARO
