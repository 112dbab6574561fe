#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"
#include "Render/OpenGLRender/OpenGLDispatch.h"
#include "Resources/XMLDOMAString.h"
#include "Storage/Path.h"

namespace VARO {

class OpenGLRender;
class OpenGLSharedShader;
class OpenGLSharedShader20;
class OpenGLSharedShaderARB;

// Turns a shader-pair file ("*.sh", XML naming a vertex-stage and an optional
// pixel-stage source beside it, with what the card must offer) into a linked
// shader. Each pair file is parsed once and each stage source compiled once
// and shared among the pairs naming it; every request links a new program.
// A pair this card cannot run gives null.
class OpenGLShaderFactory : public SpecificObjectFactory
{
public:
    explicit OpenGLShaderFactory(OpenGLRender* render);
    ~OpenGLShaderFactory() override;

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;

    u32 GetDescriptionCount() const { return descriptions.GetSize(); }
    // The cached stage compiled from that source file, or null.
    OpenGLSharedShader* GetSharedShader(const Path& path) const;

private:
    // Directory identity first, then the name without regard to case.
    struct PathLess
    {
        bool operator()(const Path& a, const Path& b) const;
    };
    struct Description
    {
        Path vertex;
        // Empty name: the pair has no pixel stage.
        Path pixel;
        RefPointer<XMLDOMAString> document;
    };

    const Description* FindDescription(const Path& path);
    bool MeetsRequirements(const Description& description) const;
    bool MeetsRequirement(const Description& description, const XMLDOMNodeAString& element) const;
    bool CheckRequirement(const Description& description, const char* tag, const char* attribute,
                          u32 supported, u32 required) const;
    bool GetRequirementValues(const XMLDOMNodeAString& element, const char* tag, const char* attributeList,
                              BasicArray<u32>& values) const;
    OpenGLSharedShader20* CompileShader20(const Path& path, GLenum type, bool reload);
    OpenGLSharedShaderARB* CompileShaderARB(const Path& path, GLenum type, bool reload);
    RefPointer<Object> CreateARB(const Description& description, bool reload);
    RefPointer<Object> Create20(const Description& description, bool reload);

    OpenGLRender* render;
    BasicMap<Path, Description, PathLess> descriptions;
    BasicMap<Path, RefPointer<OpenGLSharedShader>, PathLess> sharedShaders;
};

} // namespace VARO
