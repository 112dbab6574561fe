/*
 * Chooses a vertex buffer kind from the dynamic type of the argument record and hands it out only
 * once its Allocate has succeeded; otherwise the caller gets null. Plain geometry that is not
 * dynamic tries buffer objects first and drops back to client arrays, while round-edge geometry
 * has no such fallback.
 */
#include "Render/OpenGLRender/OpenGLVertexBufferFactory.h"

#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBO.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBORoundEdge.h"

namespace VARO {

namespace {

// The allocated buffer, or null. A refused buffer goes with its only
// reference, which frees whatever it made before it failed.
RefPointer<OpenGLVertexBuffer> Allocated(RefPointer<OpenGLVertexBuffer> buffer,
                                         const VertexBuffer::CreateArgs& args)
{
    if (buffer->Allocate(args.normals, args.textureCoordinateComponents, args.frameCount))
        return buffer;
    return nullptr;
}

} // namespace

// The round-edge record is itself a CreateArgs, so it has to be tested first or the general cast
// would take it.
RefPointer<Object> OpenGLVertexBufferFactory::MakeObject(ObjectFactoryArgs* arguments)
{
    // Round-edge buffers are drawn by shaders only.
    if (const auto* roundEdge = dynamic_cast<VertexBuffer::CreateArgsRoundEdge*>(arguments))
    {
        if (!render->SupportsShaders())
            return nullptr;
        return Allocated(Make<OpenGLVertexBufferVBORoundEdge>(
                             render, roundEdge->vertexCount, roundEdge->indexCount,
                             roundEdge->roundEdgeDataCount, roundEdge->roundEdgeVectorCount,
                             roundEdge->colorFrameCount, roundEdge->dynamic),
                         *roundEdge);
    }
    const auto* args = dynamic_cast<VertexBuffer::CreateArgs*>(arguments);
    if (args == nullptr)
        return nullptr;
    const OpenGLExtensions& extensions = render->GetExtensions();
    // Drawing several sets switches between texture units, which needs the multitexture extension.
    if (args->textureCoordinateComponents.GetSize() > 1 && !extensions.multitexture)
        return nullptr;
    if (!args->dynamic && extensions.vertexBufferObject)
    {
        RefPointer<OpenGLVertexBufferVBO> objects = Make<OpenGLVertexBufferVBO>(
            render, args->vertexCount, args->indexCount, args->colorFrameCount, false);
        // Both choices come before Allocate, which sizes the storage by them.
        objects->SetClientCopy(args->clientCopy);
        objects->SetShortIndices(args->shortIndices);
        if (RefPointer<OpenGLVertexBuffer> buffer = Allocated(objects, *args))
            return buffer;
    }
    // Reached for dynamic geometry, without the extension, or after buffer objects failed; the
    // failed one was already released when its block ended.
    return Allocated(Make<OpenGLVertexBuffer>(render, args->vertexCount, args->indexCount,
                                              args->colorFrameCount, args->dynamic),
                     *args);
}

} // namespace VARO
