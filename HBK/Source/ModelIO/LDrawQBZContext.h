#pragma once

#include "Base/BasicDeque.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Pair.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "Resources/ExpatParser.h"

namespace VARO {

// The state of one read of the LDraw mapping file: a stack of (start, end) element
// handlers follows the nesting, and each row goes to the direction's tables through the
// Add operations. The first invalid row stops the parser with its reason.
class LDrawQBZContext : public ExpatParser::Handler
{
public:
    using StartHandler = void (LDrawQBZContext::*)(const char* name, const char** attributes);
    using EndHandler = void (LDrawQBZContext::*)(const char* name);

    u32 majorVersion = 0;
    u32 minorVersion = 0;
    // Why the file was refused; stops the parser it is given.
    Refusal refusal;
    BasicDeque<Pair<StartHandler, EndHandler>> handlers;

    virtual void AddBrick(const String& name, u32 designID) = 0;
    virtual void AddMaterial(u32 colour, u32 material) = 0;
    virtual void AddTransformation(const String& name, const Matrix3D& transformation) = 0;
    virtual void AddAssemblyPart(const LdrawMapXMLLoader::AssemblyPart& part) = 0;
    virtual void AddAssembly(const String& name, u32 designID, const Vector3& referencePoint) = 0;

    void PushHandlers(StartHandler start, EndHandler end);
    void PopHandlers();

    void OnRootStart(const char* name, const char** attributes);
    void OnRootEnd(const char* name);
    void OnMappingStart(const char* name, const char** attributes);
    void OnMappingEnd(const char* name);
    void OnAssemblyStart(const char* name, const char** attributes);
    void OnAssemblyEnd(const char* name);
    void OnSkipStart(const char* name, const char** attributes);
    void OnSkipEnd(const char* name);

protected:
    ~LDrawQBZContext() = default;
    // Appends the part to the assembly, the rows of both directions alike.
    static void AppendAssemblyPart(LdrawMapXMLLoader::Assembly* assembly,
                                   const LdrawMapXMLLoader::AssemblyPart& part);

private:
    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char*, int) override {}

    void ReadMaterial(const char** attributes);
    void ReadBrick(const char** attributes);
    void ReadAssembly(const char** attributes);
    void ReadTransformation(const char** attributes);
    void ReadAssemblyPart(const char** attributes);
    static bool ReadAssemblyJoint(const char* key, const char* value, LdrawMapXMLLoader::AssemblyJoint& joint,
                                  bool& valid);
    static void CheckAssemblyJoint(LdrawMapXMLLoader::AssemblyJoint& joint, bool valid);
};

} // namespace VARO
