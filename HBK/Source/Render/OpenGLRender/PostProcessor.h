#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

class Directory;
class Render;

// The application's one owner of the post-processing effects: makes one effect of
// every kind from the asset folder's shaders and keeps those that initialise, the
// occlusion effects in one list and the others in a second.
class PostProcessor : public virtual Object
{
public:
    // The renderer is not counted and must outlive the post processor.
    explicit PostProcessor(Render* render);
    ~PostProcessor() override;
    PostProcessor(const PostProcessor&) = delete;
    PostProcessor& operator=(const PostProcessor&) = delete;

    // False without the asset folder, its "Shaders" folder or, with roundEdges, the
    // "RoundEdge" folder inside it; true otherwise, also when no effect initialised.
    virtual bool Initialize(bool roundEdges);

    // SSAO and SSDO, as far as they initialised.
    BasicArray<RefPointer<PostProcessingEffect>>& GetEffects() { return effects; }
    // None, scene normals, blur and edge detection, as far as they initialised.
    BasicArray<RefPointer<PostProcessingEffect>>& GetSelectableEffects() { return selectableEffects; }
    Directory* GetShaderDirectory() const { return shaderDirectory.Get(); }

private:
    void Keep(const RefPointer<PostProcessingEffect>& effect,
              BasicArray<RefPointer<PostProcessingEffect>>& list);

    Render* render = nullptr;
    RefPointer<Directory> shaderDirectory;
    BasicArray<RefPointer<PostProcessingEffect>> effects;
    BasicArray<RefPointer<PostProcessingEffect>> selectableEffects;
};

} // namespace VARO
