// A flexible part's brick mesh (".g") read as the brick database reads one,
// with and without round edges, then skinned by a two-bone design into the
// vertex buffer the renderer draws, on a recording driver with shaders.

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/File.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

// A recorder of its own per input: it keeps every upload.
void AnswerWithShaders(OpenGLRecorder& recorder)
{
    // These answers have to be in place before the renderer is initialized on the recorder. The
    // extension list names the buffer, float texture and shader extensions together.
    recorder.SetString(GL_VERSION, "2.1 Mesa");
    recorder.SetString(GL_SHADING_LANGUAGE_VERSION, "1.20");
    recorder.SetString(GL_EXTENSIONS, "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_ARB_texture_float "
                                      "GL_ARB_shading_language_100 GL_ARB_shader_objects GL_ARB_fragment_shader "
                                      "GL_ARB_vertex_shader GL_EXT_framebuffer_object");
    recorder.SetInteger(GL_MAX_TEXTURE_SIZE, 4096);
}

RefPointer<Primitive> TwoBoneDesign()
{
    RefPointer<Primitive> primitive = Make<Primitive>(nullptr, 3001);
    PrimitiveReader reader(primitive.Get());
    // The design is fixed, so only the mesh varies with the input. Its two bones, 0 and 1, lie 2
    // apart along y.
    Fuzz::Check(reader.Parse(AString("<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex>"
                                     "<Bone boneId=\"0\"/><Bone boneId=\"1\" ty=\"2\"/></Flex></VAROPrimitive>")),
                "the design parses");
    return primitive;
}

void SkinAndDraw(Directory* folder, bool roundEdges)
{
    // The setting is static and outlives the call, so it is set each time before reading;
    // otherwise the previous run's choice would still apply.
    BrickGeometry::SetLoadRoundEdges(roundEdges);
    RefPointer<File> file = folder->OpenFile(String("3001.g"), ModeRead, false, nullptr);
    // The caller has already written the file, so failing to open it is an error and not a
    // property of the input.
    Fuzz::Check(static_cast<bool>(file), "the input file opens");
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    // A mesh that the reader refuses is an ordinary outcome and ends this pass before any renderer
    // exists.
    if (!geometry->Read(file.Get()))
        return;

    // Declared before the renderer that uses its dispatch table, so it is destroyed after it.
    OpenGLRecorder recorder;
    AnswerWithShaders(recorder);
    RefPointer<OpenGLRender> render(new OpenGLRender(0, recorder.GetDispatch()));
    Fuzz::Check(render->Initialize(), "the recorded renderer starts");
    RefPointer<Primitive> primitive = TwoBoneDesign();
    Matrix3D turn;
    turn.SetRotationZ(1.0f);
    // One matrix per bone of the design: the first is left at its default, the second is turned
    // about z.
    BasicArray<Matrix3D> transforms = {Matrix3D(), turn};

    RefPointer<VertexBuffer> buffer;
    if (CreateRoundEdgeVertexBuffer(primitive.Get(), geometry.Get(), transforms, render.Get(), true, buffer))
    {
        Fuzz::Check(static_cast<bool>(buffer), "a made buffer is handed out");
        Fuzz::Check(buffer->GetVertexCount() == geometry->GetVertexCount(), "the buffer holds every vertex");
        render->BindDataTextures(buffer.Get());
        buffer->Draw();
        render->UnbindDataTextures(buffer.Get());
        // Leaves one matrix for two bones; updating the existing buffer must succeed even then.
        transforms.Resize(1);
        Fuzz::Check(UpdateSkinnedVertexBuffer(primitive.Get(), geometry.Get(), transforms, buffer.Get()),
                    "a made buffer re-skins");
    }
    else
    {
        Fuzz::Check(!buffer, "a refused buffer is not handed out");
    }
    // The buffer is let go before the renderer it was made with is shut down.
    buffer = nullptr;
    render->FinalRelease();
}

} // namespace

KIVMAKER_FUZZ_TARGET(SkinnedVertexBufferFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("3001.g", data, size))
        return;
    // The same bytes are read twice, because round edges change how the mesh is loaded; each pass
    // has its own recorder, renderer and design.
    SkinAndDraw(folder.Get(), true);
    SkinAndDraw(folder.Get(), false);
}
