#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/MaterialColor.h"

namespace VARO {

class Directory;
class Render;
class SingleMesh;
class Texture;

// The panoramic background: a cube of six textured faces centred on the eye, drawn
// before the scene. Each sub-folder of the directory is one background whose six
// pictures are named "1" to "6" (any extension). Main thread only.
class Skybox : public virtual Object
{
public:
    static constexpr u32 kFaceCount = 6;

    Skybox(VARO::Render* render, RefPointer<Directory> directory);
    ~Skybox() override;
    Skybox(const Skybox&) = delete;
    Skybox& operator=(const Skybox&) = delete;

    // Lists the backgrounds and shows the first usable one; false when none is usable.
    virtual bool Initialize();
    virtual void Render();
    // Moves on to the next usable background; a background that fails to load is dropped.
    virtual void Next();
    // False when no listed background has the name or its pictures do not load.
    virtual bool Select(const String& folderName);

    const BasicArray<String>& GetFolders() const { return folders; }
    u32 GetCurrent() const { return current; }
    const BasicArray<RefPointer<SingleMesh>>& GetFaceMeshes() const { return faceMeshes; }

protected:
    // Appends the pictures of the folder in listing order; false unless exactly six loaded.
    virtual bool LoadTextures(BasicArray<RefPointer<Texture>>& textures, const String& folderName);

    String GetCurrentFolder() const;

private:
    bool LoadSkybox(u32 index);
    bool CreateFaceMesh(Texture* texture, const Vector3* positions);
    RefPointer<Texture> LoadFaceTexture(Directory* folder, const String& name);
    bool IsPictureName(const String& name) const;
    bool HoldsSixPictures(const String& folderName);
    // Puts the background's pictures on the faces; false leaves the faces as they are.
    bool ShowFolder(u32 index);
    void DropFolder(u32 index);

    VARO::Render* render;
    RefPointer<Directory> directory;
    BasicArray<String> folders;
    BasicArray<String> unusableFolders;
    BasicArray<RefPointer<SingleMesh>> faceMeshes;
    u32 current = 0;
    MaterialColor materialColors;
};

} // namespace VARO
