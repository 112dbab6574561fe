#pragma once

namespace VARO {

class Matrix3D;
class VisualDebugger;

// What a placed field asks of the element that holds it.
class ConnectionFieldContext
{
public:
    // The element's world placement.
    virtual void GetTransformation(Matrix3D& out) = 0;
    virtual bool IsSameRigid(ConnectionFieldContext* other) = 0;
    // Null when the element has no scene.
    virtual VisualDebugger* GetVisualDebugger() = 0;

protected:
    // Elements own their lifetime; nobody deletes them through this interface.
    ~ConnectionFieldContext() = default;
};

} // namespace VARO
