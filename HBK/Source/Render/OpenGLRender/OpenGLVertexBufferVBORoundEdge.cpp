/*
 * Keeps the round-edge arrays in client memory and turns them, with the base class's positions,
 * normals and indices, into textures and one per-corner stream. Allocate has to come first: it
 * sizes the arrays that the setters copy into and lays out the buffer object. The round-edge
 * setters change client memory alone; their data reaches OpenGL in BindDataTextures, which builds
 * everything on its first call and later refreshes just the vertex texture of a dynamic buffer.
 * Draw depends on that call having been made, and UnbindDataTextures empties the three units
 * afterwards.
 */
#include "Render/OpenGLRender/OpenGLVertexBufferVBORoundEdge.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace VARO {

namespace {

// An empty vector's data() may be null or not, so emptiness is tested to make null reliably mean
// "no data", for the getters' callers and for a mesh without normals.
template <class T> T* DataOrNull(std::vector<T>& values)
{
    return values.empty() ? nullptr : values.data();
}

} // namespace

OpenGLVertexBufferVBORoundEdge::OpenGLVertexBufferVBORoundEdge(OpenGLRender* owner, u32 vertexCount,
                                                               u32 indexCount, u32 dataCount, u32 vectorCount,
                                                               u32 colorFrames, bool isDynamic)
    : OpenGLVertexBuffer(owner, vertexCount, indexCount, colorFrames, isDynamic),
      roundEdgeDataCount(dataCount), roundEdgeVectorCount(vectorCount)
{
}

OpenGLVertexBufferVBORoundEdge::~OpenGLVertexBufferVBORoundEdge() = default;

bool OpenGLVertexBufferVBORoundEdge::SetRoundEdgeVectors(const float* data, u32 count)
{
    // The vector holds floats, three to a vector, so the count is tripled before the comparison: 4
    // vectors need 12 floats and copy 48 bytes. Widening to 64 bits first keeps the product from
    // wrapping. Before Allocate the array is empty, so a count above zero is refused.
    if (static_cast<u64>(count) * 3 > roundEdgeVectors.size() || (data == nullptr && count > 0))
        return false;
    std::memcpy(roundEdgeVectors.data(), data, static_cast<u64>(count) * 12);
    return true;
}

bool OpenGLVertexBufferVBORoundEdge::SetRoundEdgeData(const float* data, u32 count)
{
    if (count > roundEdgeData.size() || (data == nullptr && count > 0))
        return false;
    std::memcpy(roundEdgeData.data(), data, static_cast<u64>(count) * 4);
    return true;
}

bool OpenGLVertexBufferVBORoundEdge::SetRoundEdgeVectorIndices(const u32* data, u32 count)
{
    // The room here is one entry per allocated corner, not per round-edge vector, since each
    // corner names the vector it uses.
    if (count > vectorIndices.size() || (data == nullptr && count > 0))
        return false;
    std::memcpy(vectorIndices.data(), data, static_cast<u64>(count) * 4);
    return true;
}

bool OpenGLVertexBufferVBORoundEdge::SetRoundEdgeDataIndices(const u32* data, u32 count)
{
    if (count > dataIndices.size() || (data == nullptr && count > 0))
        return false;
    std::memcpy(dataIndices.data(), data, static_cast<u64>(count) * 4);
    return true;
}

float* OpenGLVertexBufferVBORoundEdge::GetRoundEdgeVectors()
{
    return DataOrNull(roundEdgeVectors);
}

float* OpenGLVertexBufferVBORoundEdge::GetRoundEdgeData()
{
    return DataOrNull(roundEdgeData);
}

u32* OpenGLVertexBufferVBORoundEdge::GetRoundEdgeVectorIndices()
{
    // The index array is filled with zeros even for a mesh without vectors, so its being non-empty
    // proves nothing; the vector count decides whether there is anything to return.
    return roundEdgeVectorCount == 0 ? nullptr : DataOrNull(vectorIndices);
}

u32* OpenGLVertexBufferVBORoundEdge::GetRoundEdgeDataIndices()
{
    return roundEdgeDataCount == 0 ? nullptr : DataOrNull(dataIndices);
}

bool OpenGLVertexBufferVBORoundEdge::Allocate(bool normals,
                                              const BasicArray<u32>& textureCoordinateComponents, u32 frames)
{
    // The base class goes first because the corner count and the texture coordinate sets read
    // below are its members.
    if (!OpenGLVertexBuffer::Allocate(normals, textureCoordinateComponents, frames))
        return false;
    const u64 corners = allocatedIndexCount;
    // Any of the four arrays may run out of memory. Free then drops those already made along with
    // the base class's share, so a failed call leaves no half-filled set of arrays.
    try
    {
        roundEdgeData.assign(roundEdgeDataCount, 0.0f);
        roundEdgeVectors.assign(static_cast<u64>(roundEdgeVectorCount) * 3, 0.0f);
        // The index arrays are kept even without data, so that every corner
        // has an index to read (0).
        dataIndices.assign(corners, 0);
        vectorIndices.assign(corners, 0);
    }
    catch (const std::bad_alloc&)
    {
        Free();
        return false;
    }
    // The vertex texel coordinates take the first block, 4 bytes a corner, which is why
    // vertexTexelsOffset stays 0. With 6 corners and one set of 2 components, the set starts at 24
    // and takes 48 bytes, round-edge data texels start at 72, average normal texels at 96, and the
    // total is 120.
    u64 end = corners * 4;
    textureCoordinateOffsets.Resize(GetTextureCoordinateSetCount());
    for (u32 set = 0; set < GetTextureCoordinateSetCount(); ++set)
    {
        textureCoordinateOffsets[set] = static_cast<u32>(end);
        end += corners * textureCoordinateSets[set].components * 4;
    }
    // Round-edge data comes before average normals here, the reverse of their texture units 5 and
    // 6. Draw finds both by these offsets, so the order matters only within this layout. The
    // narrowing casts may cut a value short, but the size test below then rejects the whole
    // layout.
    roundEdgeDataTexelsOffset = static_cast<u32>(end);
    averageNormalTexelsOffset = static_cast<u32>(end + corners * 4);
    const u64 total = end + corners * 8;
    // Offsets are kept in 32 bits.
    if (total > std::numeric_limits<u32>::max())
    {
        Free();
        return false;
    }
    bool created = false;
    // The buffer gets its full size with no contents; the uploads fill it block by block later.
    // The result stays false unless OpenGL reports no error after the storage is requested.
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        gl.GenBuffers(1, &bufferName);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, bufferName);
        gl.BufferData(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptr>(total), nullptr,
                      dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
        created = gl.GetError() == GL_NO_ERROR;
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    });
    return created;
}

// Each entry is a pair of shorts, 4 bytes, matching the two-component GL_SHORT pointers in Draw.
// The offset has to be one of the block starts that Allocate worked out, or the upload would run
// into a neighbouring block.
void OpenGLVertexBufferVBORoundEdge::UploadTexels(
    u32 offset, const BasicArray<RoundEdgeDataTextureCreator::TexelCoordinates>& texels)
{
    // The buffer has room for the allocated corners only.
    const u64 count = std::min<u64>(texels.GetSize(), allocatedIndexCount);
    if (count == 0)
        return;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, bufferName);
        gl.BufferSubData(GL_ARRAY_BUFFER_ARB, offset, static_cast<GLsizeiptr>(count * 4), texels.GetData());
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    });
}

// Spreads each set from one entry per vertex to one per corner, because drawing without indices
// cannot share a vertex between corners.
void OpenGLVertexBufferVBORoundEdge::UploadTextureCoordinateSets()
{
    for (u32 set = 0; set < GetTextureCoordinateSetCount(); ++set)
    {
        const TextureCoordinateSet& source = textureCoordinateSets[set];
        const u32 components = source.components;
        std::vector<float> corners(static_cast<u64>(indexCountInUse) * components);
        // Corner c takes the values of the vertex its index names. With 2 components, a corner
        // whose index is 7 copies floats 14 and 15 of the source to floats 2c and 2c + 1.
        for (u32 c = 0; c < indexCountInUse; ++c)
            std::memcpy(corners.data() + static_cast<u64>(c) * components,
                        source.values.data() + static_cast<u64>(indexValues[c]) * components,
                        components * 4ull);
        if (corners.empty())
            continue;
        VARO_OPENGL_GUARDED({
            const OpenGLDispatch& gl = GL();
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, bufferName);
            gl.BufferSubData(GL_ARRAY_BUFFER_ARB, textureCoordinateOffsets[set],
                             static_cast<GLsizeiptr>(corners.size() * 4), corners.data());
            gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        });
    }
}

// Builds all three textures before uploading anything, so that a failure in any of them leaves the
// buffer object untouched. The creator is kept after a failure too, and its failed state is what
// stops Draw.
bool OpenGLVertexBufferVBORoundEdge::MakeTextures()
{
    textureCreator = Make<RoundEdgeDataTextureCreator>(render);
    textureCreator->CreateVertexTexture(positionValues.data(), DataOrNull(normalValues), vertexCountInUse,
                                        indexValues.data(), indexCountInUse);
    // Average normals and round-edge data have their own index arrays, so a corner can pick its
    // vertex, vector and data value independently of one another.
    textureCreator->CreateAverageNormalTexture(roundEdgeVectors.data(), roundEdgeVectorCount,
                                               vectorIndices.data(), indexCountInUse);
    textureCreator->CreateRoundEdgeDataTexture(roundEdgeData.data(), roundEdgeDataCount, dataIndices.data(),
                                               indexCountInUse);
    if (textureCreator->HasFailed())
        return false;
    UploadTexels(vertexTexelsOffset, textureCreator->GetVertexTexelCoordinates());
    UploadTexels(roundEdgeDataTexelsOffset, textureCreator->GetRoundEdgeDataTexelCoordinates());
    UploadTexels(averageNormalTexelsOffset, textureCreator->GetAverageNormalTexelCoordinates());
    // Texture coordinates are uploaded here and not in the dynamic refresh, so later changes to
    // them do not reach a stream that is already built.
    UploadTextureCoordinateSets();
    return true;
}

void OpenGLVertexBufferVBORoundEdge::BindDataTextures()
{
    // A freed buffer has nothing to build from.
    if (positionValues.empty() || indexValues.size() < indexCountInUse)
        return;
    // Only positions and normals are taken up again for a dynamic buffer. The average normal and
    // round-edge data textures stay as first built, and so do their texel streams.
    if (textureCreator && dynamic)
    {
        textureCreator->CreateVertexTexture(positionValues.data(), DataOrNull(normalValues), vertexCountInUse,
                                            indexValues.data(), indexCountInUse);
        if (textureCreator->HasFailed())
            return;
        // Rebuilding the texture also yields new texel coordinates, so the stream is sent again to
        // keep corners and texture in step.
        UploadTexels(vertexTexelsOffset, textureCreator->GetVertexTexelCoordinates());
    }
    else if (!textureCreator)
    {
        if (!MakeTextures())
            return;
    }
    BindTextures();
}

void OpenGLVertexBufferVBORoundEdge::BindTextures()
{
    render->SetTexture(textureCreator->GetVertexTexture(), kVertexTextureUnit);
    render->SetTexture(textureCreator->GetAverageNormalTexture(), kAverageNormalTextureUnit);
    render->SetTexture(textureCreator->GetRoundEdgeDataTexture(), kRoundEdgeDataTextureUnit);
}

void OpenGLVertexBufferVBORoundEdge::UnbindDataTextures()
{
    render->SetTexture(nullptr, kVertexTextureUnit);
    render->SetTexture(nullptr, kAverageNormalTextureUnit);
    render->SetTexture(nullptr, kRoundEdgeDataTextureUnit);
}

// Vertex positions go in as two shorts a corner: they are texel coordinates, from which the shader
// fetches the real position. The buffer is bound before the pointers are set because each pointer
// call records the buffer bound at that moment and reads its last argument as an offset into it.
void OpenGLVertexBufferVBORoundEdge::Draw()
{
    // Nothing to draw before the textures exist, after they failed, or once freed.
    if (!textureCreator || textureCreator->HasFailed() || bufferName == 0)
        return;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        const u32 sets = GetTextureCoordinateSetCount();
        gl.EnableClientState(GL_VERTEX_ARRAY);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, bufferName);
        gl.Disable(GL_COLOR_MATERIAL);
        gl.DisableClientState(GL_COLOR_ARRAY);
        gl.DisableClientState(GL_NORMAL_ARRAY);
        if (sets == 0)
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        for (u32 set = 0; set < sets; ++set)
        {
            // Client units 2 and 3 are given to the round-edge data and average normal texel
            // streams after this loop, which leaves units 0 and 1 for the mesh's own sets.
            gl.ClientActiveTexture(GL_TEXTURE0 + set);
            gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.TexCoordPointer(static_cast<GLint>(textureCoordinateSets[set].components), GL_FLOAT, 0,
                               BufferOffset(textureCoordinateOffsets[set]));
        }
        gl.ClientActiveTexture(GL_TEXTURE2);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_SHORT, 0, BufferOffset(roundEdgeDataTexelsOffset));
        gl.ClientActiveTexture(GL_TEXTURE3);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_SHORT, 0, BufferOffset(averageNormalTexelsOffset));
        gl.VertexPointer(2, GL_SHORT, 0, BufferOffset(vertexTexelsOffset));
        render->ApplyMaterialColors();
        gl.DrawArrays(primitive, 0, static_cast<GLsizei>(indexCountInUse));
        render->NoteIndicesDrawn(indexCountInUse);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.ClientActiveTexture(GL_TEXTURE2);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.ClientActiveTexture(GL_TEXTURE0);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        if (sets > 1)
        {
            // Starts at 1 because unit 0 is switched off last, once it has been selected again.
            // That way the client state ends on unit 0 whatever the number of sets.
            for (u32 set = 1; set < sets; ++set)
            {
                gl.ClientActiveTexture(GL_TEXTURE0 + set);
                gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            gl.ClientActiveTexture(GL_TEXTURE0);
        }
        if (sets > 0)
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    });
}

void OpenGLVertexBufferVBORoundEdge::Free()
{
    // Assigning a new vector gives the memory back, where clear() would keep the capacity.
    roundEdgeData = std::vector<float>();
    roundEdgeVectors = std::vector<float>();
    dataIndices = std::vector<u32>();
    vectorIndices = std::vector<u32>();
    if (bufferName != 0)
    {
        VARO_OPENGL_GUARDED({ GL().DeleteBuffers(1, &bufferName); });
        // Zero marks the buffer as gone: Draw then returns early and a second Free does not delete
        // the name again.
        bufferName = 0;
    }
    OpenGLVertexBuffer::Free();
}

} // namespace VARO
