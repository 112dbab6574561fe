/*
 * Builds a cube map from six images of one format and size. Create checks that the faces agree,
 * sets up the texture and its reflection coordinates, and uploads the faces in order, stopping at
 * the first failure.
 */
#include "Render/OpenGLRender/OpenGLTextureCube.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLTextureCube::OpenGLTextureCube(OpenGLRender* owner) : OpenGLTexture(owner) {}

void OpenGLTextureCube::GenerateReflectionCoordinates()
{
    // A cube lookup needs a three-part direction, hence S, T and R. The generation mode belongs to
    // the active texture unit, not to the texture object.
    GL().TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    GL().TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    GL().TexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
}

bool OpenGLTextureCube::Create(const CreateArgsCube& args)
{
    if (!render->GetExtensions().textureCubeMap)
        return false;
    const Format* format = FindFormat(args.faces[0].format);
    if (format == nullptr)
        return false;
    // Every face is uploaded in the first face's format and size.
    for (const BitmapData& face : args.faces)
        if (face.format != args.faces[0].format || face.width != args.faces[0].width ||
            face.height != args.faces[0].height)
            return false;
    KeepAlphaMode(*format, args.alphaMode);
    const GLint internalFormat = ChooseInternalFormat(*format, args.mipMode);
    target = GL_TEXTURE_CUBE_MAP;
    bool created = false;
    // The six GL face targets are consecutive, running +X, -X, +Y, -Y, +Z, -Z, so face 3 goes to
    // negative Y. The args must keep that order.
    VARO_OPENGL_GUARDED({
        SetupTextureObject(args.priority, args.wrap, args.mipMode, 1);
        GenerateReflectionCoordinates();
        SetSizes(args.faces[0].width, args.faces[0].height);
        for (u32 face = 0; face < kFaceCount; ++face)
            if (!UploadImage2D(args.faces[face], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, args.mipMode, internalFormat,
                               *format))
                return;
        GL().BindTexture(GL_TEXTURE_CUBE_MAP, 0);
        created = true;
    });
    return created;
}

} // namespace VARO
