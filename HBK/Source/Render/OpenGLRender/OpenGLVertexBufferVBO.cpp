/*
 * Keeps geometry in two OpenGL buffer objects, one for vertex data and one for indices, and draws
 * from them. Allocate lays the vertex blocks out one after another and reserves both objects; the
 * setters then check their input and upload it, by way of the base class arrays when there is a
 * client copy and from the caller's data otherwise. Drawing goes through DrawIndexed, which sets
 * up the arrays around a callback that issues the actual call. With short indices, each uploaded
 * range remembers its own base vertex, and drawing moves the array pointers instead of changing
 * the indices.
 */
#include "Render/OpenGLRender/OpenGLVertexBufferVBO.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace VARO {

OpenGLVertexBufferVBO::OpenGLVertexBufferVBO(OpenGLRender* owner, u32 vertexCount, u32 indexCount, u32 colorFrames,
                                             bool isDynamic)
    : OpenGLVertexBuffer(owner, vertexCount, indexCount, colorFrames, isDynamic)
{
}

OpenGLVertexBufferVBO::~OpenGLVertexBufferVBO() = default;

// Places positions, normals, colours and texture coordinate sets as whole blocks, with room for
// one frame, and returns the total size. The offsets are cut to 32 bits here; Allocate refuses the
// layout when the total does not fit, and no offset is larger than the total.
u64 OpenGLVertexBufferVBO::LayOut()
{
    const u64 vertices = allocatedVertexCount;
    u64 end = vertices * 12;
    if (HasNormals())
    {
        normalsOffset = static_cast<u32>(end);
        // A packed normal is three 16-bit values, so 5 vertices take 60 bytes of positions and 30
        // of normals, ending at 90; rounding up puts the next block at 92.
        end += vertices * kNormalBytes;
        // The blocks after it hold floats.
        end = (end + 3) & ~u64(3);
    }
    if (HasColors())
    {
        colorsOffset = static_cast<u32>(end);
        end += vertices * 16;
    }
    textureCoordinateOffsets.Resize(GetTextureCoordinateSetCount());
    for (u32 set = 0; set < GetTextureCoordinateSetCount(); ++set)
    {
        textureCoordinateOffsets[set] = static_cast<u32>(end);
        end += vertices * textureCoordinateSets[set].components * 4;
    }
    return end;
}

// A null source reserves the storage without filling it. The name lands in the caller's member
// even on failure, so Free can still delete it, and the object is left bound for the caller to
// unbind.
bool OpenGLVertexBufferVBO::CreateBufferObject(GLenum target, GLuint& name, u64 size)
{
    const OpenGLDispatch& gl = GL();
    gl.GenBuffers(1, &name);
    gl.BindBuffer(target, name);
    gl.BufferData(target, static_cast<GLsizeiptr>(size), nullptr,
                  dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
    return gl.GetError() == GL_NO_ERROR;
}

bool OpenGLVertexBufferVBO::Allocate(bool normals, const BasicArray<u32>& textureCoordinateComponents, u32 frames)
{
    // The buffer object has room for one frame, so further frames need the client copy. This is
    // settled before the base Allocate, which decides by it whether to make arrays.
    if (frames > 1)
        keepsClientCopy = true;
    if (!OpenGLVertexBuffer::Allocate(normals, textureCoordinateComponents, frames))
        return false;
    const u64 vertexBytes = LayOut();
    // The client copy holds 32-bit indices with the base vertex added in, a form short indices do
    // not have, so the copy wins.
    if (HasClientCopy())
        shortIndices = false;
    const u64 indexBytes = static_cast<u64>(allocatedIndexCount) * (shortIndices ? 2 : 4);
    // Offsets are kept in 32 bits.
    if (vertexBytes > std::numeric_limits<u32>::max() || indexBytes > std::numeric_limits<u32>::max())
        return false;
    bool created = false;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        created = CreateBufferObject(GL_ARRAY_BUFFER_ARB, vertexBufferName, vertexBytes) &&
                  CreateBufferObject(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferName, indexBytes);
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    });
    return created;
}

// With nothing to send it reports success without touching OpenGL, so source may be null then. The
// target is unbound afterwards because a bound object would turn client array addresses into
// offsets.
bool OpenGLVertexBufferVBO::Upload(GLenum target, GLuint name, u64 offset, u64 size, const void* source)
{
    if (size == 0)
        return true;
    return VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        gl.BindBuffer(target, name);
        gl.BufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), source);
        gl.BindBuffer(target, 0);
    });
}

// Converts into a temporary, since the object keeps normals as shorts; words in foreign byte order
// are swapped first, because clamping needs real float values.
bool OpenGLVertexBufferVBO::UploadNormals(u32 first, u32 count, const void* source, bool nativeByteOrder)
{
    std::vector<float> swapped;
    const float* values = static_cast<const float*>(source);
    if (!nativeByteOrder)
    {
        swapped.resize(static_cast<u64>(count) * 3);
        CopyWords(swapped.data(), source, swapped.size(), false);
        values = swapped.data();
    }
    std::vector<GLshort> packed(static_cast<u64>(count) * 3);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = PackNormalComponent(values[i]);
    return Upload(GL_ARRAY_BUFFER_ARB, vertexBufferName, normalsOffset + static_cast<u64>(first) * kNormalBytes,
                  static_cast<u64>(count) * kNormalBytes, packed.data());
}

GLshort OpenGLVertexBufferVBO::PackNormalComponent(float value)
{
    // A damaged geometry file may hold one; no direction at all is the safe reading.
    if (std::isnan(value))
        return 0;
    // Rounded half away from zero, without a call into the maths library for each of the
    // millions of components a large model has.
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    // The cast drops the fraction, so adding half with the value's own sign rounds to nearest: 0.5
    // scales to 16383.5 and gives 16384, and -0.5 gives -16384. A full 1.0 becomes 32767.5 and is
    // cut back to 32767, still in range.
    return static_cast<GLshort>(scaled + (scaled < 0.0f ? -0.5f : 0.5f));
}

bool OpenGLVertexBufferVBO::UploadWords(u64 offset, u64 wordCount, const void* source, bool nativeByteOrder)
{
    if (nativeByteOrder)
        return Upload(GL_ARRAY_BUFFER_ARB, vertexBufferName, offset, wordCount * 4, source);
    std::vector<float> swapped(wordCount);
    CopyWords(swapped.data(), source, wordCount, false);
    return Upload(GL_ARRAY_BUFFER_ARB, vertexBufferName, offset, wordCount * 4, swapped.data());
}

bool OpenGLVertexBufferVBO::SetPositions(const void* data, u32 first, u32 count, u32 frame, bool nativeByteOrder)
{
    if (!HasClientCopy())
        return AcceptsPositions(data, first, count, frame) &&
               UploadWords(static_cast<u64>(first) * 12, static_cast<u64>(count) * 3, data, nativeByteOrder);
    if (!OpenGLVertexBuffer::SetPositions(data, first, count, frame, nativeByteOrder))
        return false;
    // The buffer object holds frame 0 only.
    if (frame != 0)
        return true;
    return Upload(GL_ARRAY_BUFFER_ARB, vertexBufferName, static_cast<u64>(first) * 12, static_cast<u64>(count) * 12,
                  positionValues.data() + static_cast<u64>(first) * 3);
}

bool OpenGLVertexBufferVBO::SetNormals(const float* data, u32 first, u32 count)
{
    if (!HasClientCopy())
        return AcceptsNormals(data, first, count) && UploadNormals(first, count, data, true);
    if (!OpenGLVertexBuffer::SetNormals(data, first, count))
        return false;
    return UploadNormals(first, count, normalValues.data() + static_cast<u64>(first) * 3, true);
}

bool OpenGLVertexBufferVBO::SetNormals(const void* data, bool nativeByteOrder)
{
    if (!HasClientCopy())
        return AcceptsNormals(data, 0, vertexCountInUse) && UploadNormals(0, vertexCountInUse, data, nativeByteOrder);
    if (!OpenGLVertexBuffer::SetNormals(data, nativeByteOrder))
        return false;
    // The client array is already in this machine's byte order, whatever order data came in.
    return UploadNormals(0, vertexCountInUse, normalValues.data(), true);
}

bool OpenGLVertexBufferVBO::SetColors(const float* data, u32 first, u32 count, u32 frame)
{
    if (!HasClientCopy())
        return AcceptsColors(data, first, count, frame) &&
               UploadWords(colorsOffset + static_cast<u64>(first) * 16, static_cast<u64>(count) * 4, data, true);
    if (!OpenGLVertexBuffer::SetColors(data, first, count, frame))
        return false;
    if (frame != 0)
        return true;
    return Upload(GL_ARRAY_BUFFER_ARB, vertexBufferName, colorsOffset + static_cast<u64>(first) * 16,
                  static_cast<u64>(count) * 16, colorValues.data() + static_cast<u64>(first) * 4);
}

bool OpenGLVertexBufferVBO::SetTextureCoordinates(const void* data, u32 set, bool nativeByteOrder)
{
    if (!HasClientCopy())
        return AcceptsTextureCoordinates(data, set) &&
               UploadWords(textureCoordinateOffsets[set],
                           static_cast<u64>(vertexCountInUse) * textureCoordinateSets[set].components, data,
                           nativeByteOrder);
    if (!OpenGLVertexBuffer::SetTextureCoordinates(data, set, nativeByteOrder))
        return false;
    const TextureCoordinateSet& source = textureCoordinateSets[set];
    return Upload(GL_ARRAY_BUFFER_ARB, vertexBufferName, textureCoordinateOffsets[set],
                  static_cast<u64>(vertexCountInUse) * source.components * 4, source.values.data());
}

bool OpenGLVertexBufferVBO::SetIndices(const u32* data, u32 first, u32 count, u32 baseVertex)
{
    if (shortIndices)
        return SetShortIndexRange(data, first, count, baseVertex);
    if (!HasClientCopy())
    {
        if (!AcceptsIndices(data, first, count, baseVertex))
            return false;
        // With no base vertex the caller's array can go up as it is; otherwise the sums are made
        // in a copy, since data is const.
        if (baseVertex == 0)
            return Upload(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferName, static_cast<u64>(first) * 4,
                          static_cast<u64>(count) * 4, data);
        std::vector<u32> shifted(data, data + count);
        for (u32& index : shifted)
            index += baseVertex;
        return Upload(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferName, static_cast<u64>(first) * 4,
                      static_cast<u64>(count) * 4, shifted.data());
    }
    if (!OpenGLVertexBuffer::SetIndices(data, first, count, baseVertex))
        return false;
    return Upload(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferName, static_cast<u64>(first) * 4,
                  static_cast<u64>(count) * 4, indexValues.data() + first);
}

// Stores the indices as given and keeps baseVertex beside the range, so 16 bits can reach vertices
// past 65535: index 10 with baseVertex 70000 is stored as 10 and drawn with the arrays moved on by
// 70000 vertices. An index that is itself above 65535 refuses the range before anything is
// uploaded.
bool OpenGLVertexBufferVBO::SetShortIndexRange(const u32* data, u32 first, u32 count, u32 baseVertex)
{
    if (!AcceptsIndices(data, first, count, baseVertex))
        return false;
    std::vector<GLushort> packed(count);
    for (u32 i = 0; i < count; ++i)
    {
        if (data[i] > std::numeric_limits<GLushort>::max())
            return false;
        packed[i] = static_cast<GLushort>(data[i]);
    }
    if (!Upload(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferName, static_cast<u64>(first) * 2,
                static_cast<u64>(count) * 2, packed.data()))
        return false;
    // The new range replaces whatever ranges it overwrites.
    const u64 end = static_cast<u64>(first) + count;
    // Recorded ranges do not overlap, so of those starting before first only the nearest can reach
    // into the new one. With ranges of 6 at 0 and 6, a new 6 at 6 finds the second; the first ends
    // at 6, not past it, and stays.
    auto overlapped = shortIndexRanges.lower_bound(first);
    if (overlapped != shortIndexRanges.begin())
    {
        const auto before = std::prev(overlapped);
        if (static_cast<u64>(before->first) + before->second.count > first)
            overlapped = before;
    }
    while (overlapped != shortIndexRanges.end() && overlapped->first < end)
        overlapped = shortIndexRanges.erase(overlapped);
    if (count != 0)
        shortIndexRanges[first] = ShortIndexRange{count, baseVertex};
    return true;
}

// Sets each kind of array on or off, as state left by another buffer would otherwise affect the
// draw. No pointers are set here, because the short index path has to set them again for each
// range.
void OpenGLVertexBufferVBO::EnableArrays() const
{
    const OpenGLDispatch& gl = GL();
    gl.EnableClientState(GL_VERTEX_ARRAY);
    if (HasNormals())
        gl.EnableClientState(GL_NORMAL_ARRAY);
    else
        gl.DisableClientState(GL_NORMAL_ARRAY);
    if (HasColors())
    {
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        gl.Enable(GL_COLOR_MATERIAL);
    }
    else
    {
        gl.Disable(GL_COLOR_MATERIAL);
        gl.DisableClientState(GL_COLOR_ARRAY);
    }
    const u32 sets = GetTextureCoordinateSetCount();
    if (sets == 0)
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    for (u32 set = 0; set < sets; ++set)
    {
        if (sets > 1)
            gl.ClientActiveTexture(GL_TEXTURE0 + set);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Every pointer is an offset into the object bound to GL_ARRAY_BUFFER_ARB at the time of the call,
// so the vertex buffer must be bound first. Starting at vertex 100 puts positions at byte 1200,
// and index 0 then means vertex 100.
void OpenGLVertexBufferVBO::PointArraysAt(u32 firstVertex) const
{
    const OpenGLDispatch& gl = GL();
    const u64 vertex = firstVertex;
    if (HasNormals())
        gl.NormalPointer(GL_SHORT, 0, BufferOffset(normalsOffset + vertex * kNormalBytes));
    if (HasColors())
        gl.ColorPointer(4, GL_FLOAT, 0, BufferOffset(colorsOffset + vertex * 16));
    const u32 sets = GetTextureCoordinateSetCount();
    for (u32 set = 0; set < sets; ++set)
    {
        if (sets > 1)
            gl.ClientActiveTexture(GL_TEXTURE0 + set);
        const u32 components = textureCoordinateSets[set].components;
        gl.TexCoordPointer(static_cast<GLint>(components), GL_FLOAT, 0,
                           BufferOffset(textureCoordinateOffsets[set] + vertex * components * 4));
    }
    gl.VertexPointer(3, GL_FLOAT, 0, BufferOffset(vertex * 12));
}

// Turns texture coordinate arrays off on the units used and ends with unit 0 active, because the
// client-array Bind handles only set 0 and relies on that unit. Normal and colour arrays may stay
// on, since Bind and EnableArrays both set them either way.
void OpenGLVertexBufferVBO::DisableArrays() const
{
    const OpenGLDispatch& gl = GL();
    const u32 sets = GetTextureCoordinateSetCount();
    if (sets > 1)
    {
        for (u32 set = sets - 1; set >= 1; --set)
        {
            gl.ClientActiveTexture(GL_TEXTURE0 + set);
            gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        gl.ClientActiveTexture(GL_TEXTURE0);
    }
    if (sets > 0)
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// The map is ordered by start, so the first range at or past the count in use ends the loop. With
// 10 indices in use and ranges of 6 at 0 and 6, the second is cut to 4 and starts at byte 12.
void OpenGLVertexBufferVBO::DrawShortIndexRanges(const DrawCall& draw) const
{
    for (const auto& [first, range] : shortIndexRanges)
    {
        if (first >= indexCountInUse)
            break;
        PointArraysAt(range.baseVertex);
        draw(GL_UNSIGNED_SHORT, std::min(range.count, indexCountInUse - first), static_cast<u64>(first) * 2);
    }
}

void OpenGLVertexBufferVBO::DrawIndexed(const DrawCall& draw) const
{
    if (vertexBufferName == 0 || indexBufferName == 0)
        return;
    // The binding order matters: the vertex object before any pointer is set, the index object
    // before the callback, whose offset is taken within it. Both are unbound at the end so that
    // client-memory buffers can draw.
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, vertexBufferName);
        EnableArrays();
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferName);
        render->ApplyMaterialColors();
        if (shortIndices)
        {
            DrawShortIndexRanges(draw);
        }
        else
        {
            PointArraysAt(0);
            draw(GL_UNSIGNED_INT, indexCountInUse, 0);
        }
        gl.BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        DisableArrays();
    });
}

// The callback may run several times, once for each short index range, so each run notes its own
// count.
void OpenGLVertexBufferVBO::Draw()
{
    DrawIndexed([this](GLenum type, u32 count, u64 offset) {
        GL().DrawElements(primitive, static_cast<GLsizei>(count), type, BufferOffset(offset));
        render->NoteIndicesDrawn(count);
    });
}

void OpenGLVertexBufferVBO::DrawInstances(u32 instances)
{
    DrawIndexed([this, instances](GLenum type, u32 count, u64 offset) {
        GL().DrawElementsInstanced(primitive, static_cast<GLsizei>(count), type, BufferOffset(offset),
                                   static_cast<GLsizei>(instances));
        render->NoteIndicesDrawn(count * instances);
    });
}

void OpenGLVertexBufferVBO::Free()
{
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        if (vertexBufferName != 0)
        {
            const GLuint name = vertexBufferName;
            // Cleared before the deletion, so a later Free finds 0 and does not delete the name
            // again.
            vertexBufferName = 0;
            gl.DeleteBuffers(1, &name);
        }
        if (indexBufferName != 0)
        {
            const GLuint name = indexBufferName;
            indexBufferName = 0;
            gl.DeleteBuffers(1, &name);
        }
    });
    shortIndexRanges.clear();
    OpenGLVertexBuffer::Free();
}

} // namespace VARO
