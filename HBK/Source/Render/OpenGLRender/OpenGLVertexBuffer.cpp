/*
 * Holds geometry in client-memory arrays of 32-bit words and draws it through OpenGL's vertex
 * arrays. Construction only records the capacities; Allocate then sizes the arrays, the setters
 * fill them, Bind hands their addresses to OpenGL and Draw issues one indexed call. Each bulk
 * setter first asks its Accepts check and writes nothing when refused; the checks stand apart so
 * that a derived kind without client arrays can apply the same rules. Capacities stay fixed after
 * construction, while the counts in use may move below them.
 */
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"

#include "Render/OpenGLRender/OpenGLRender.h"

#include <cstring>
#include <new>

namespace VARO {

namespace {

// SetPrimitiveType indexes this table with the PrimitiveType value, so the order here has to
// follow that enumeration.
constexpr GLenum kPrimitives[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

} // namespace

// Works on words as bytes, so the source needs no alignment and a swapped pattern is never held as
// a float on the way. The bytes 3F 80 00 00 reversed on a little-endian machine give 0x3F800000,
// which is 1.0f.
void OpenGLVertexBuffer::CopyWords(float* destination, const void* source, u64 wordCount, bool nativeByteOrder)
{
    if (nativeByteOrder)
    {
        std::memcpy(destination, source, wordCount * 4);
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(source);
    for (u64 i = 0; i < wordCount; ++i)
    {
        u32 word;
        std::memcpy(&word, bytes + i * 4, 4);
        word = __builtin_bswap32(word);
        std::memcpy(destination + i, &word, 4);
    }
}

OpenGLVertexBuffer::OpenGLVertexBuffer(OpenGLRender* owner, u32 vertexCount, u32 indexCount, u32 colorFrames,
                                       bool isDynamic)
    : render(owner),
      vertexCountInUse(vertexCount),
      allocatedVertexCount(vertexCount),
      colorFrameCount(colorFrames),
      indexCountInUse(indexCount),
      allocatedIndexCount(indexCount),
      dynamic(isDynamic)
{
}

OpenGLVertexBuffer::~OpenGLVertexBuffer() = default;

// Free is virtual, so calling it here, while the whole object still exists, also lets a derived
// kind drop its OpenGL objects; from the destructor the call would stop at this class.
void OpenGLVertexBuffer::FinalRelease()
{
    Free();
    VertexBuffer::FinalRelease();
}

const OpenGLDispatch& OpenGLVertexBuffer::GL() const
{
    return render->GetDispatch();
}

// The sum is taken in 64 bits because in 32 bits a first of 4294967295 with a count of 2 would
// wrap to 1 and pass.
bool OpenGLVertexBuffer::IsRangeInside(u32 first, u32 count, u32 allocated)
{
    return static_cast<u64>(first) + count <= allocated;
}

// Moves only the count in use and leaves the arrays as they are. The whole-array normal and
// texture coordinate setters copy this many vertices, so set it before calling them.
bool OpenGLVertexBuffer::SetVertexCount(u32 count)
{
    if (count > allocatedVertexCount)
        return false;
    vertexCountInUse = count;
    return true;
}

bool OpenGLVertexBuffer::SetIndexCount(u32 count)
{
    if (count > allocatedIndexCount)
        return false;
    indexCountInUse = count;
    return true;
}

bool OpenGLVertexBuffer::SetPositions(const float* data, u32 first, u32 count, u32 frame)
{
    return SetPositions(static_cast<const void*>(data), first, count, frame, true);
}

// frameCount is 0 until Allocate runs, so writes before that are refused. A null source is
// accepted only when there is nothing to copy.
bool OpenGLVertexBuffer::AcceptsPositions(const void* data, u32 first, u32 count, u32 frame) const
{
    return frame < frameCount && IsRangeInside(first, count, allocatedVertexCount) && (data != nullptr || count == 0);
}

bool OpenGLVertexBuffer::AcceptsNormals(const void* data, u32 first, u32 count) const
{
    return HasNormals() && IsRangeInside(first, count, allocatedVertexCount) && (data != nullptr || count == 0);
}

bool OpenGLVertexBuffer::AcceptsColors(const void* data, u32 first, u32 count, u32 frame) const
{
    return frame < colorFrameCount && HasColors() && IsRangeInside(first, count, allocatedVertexCount) &&
           (data != nullptr || count == 0);
}

bool OpenGLVertexBuffer::AcceptsTextureCoordinates(const void* data, u32 set) const
{
    return set < textureCoordinateSets.size() && (data != nullptr || vertexCountInUse == 0);
}

// Indices are checked with baseVertex added, against the allocated count rather than the count in
// use. With 100 vertices allocated and a baseVertex of 90, index 9 passes and index 10 refuses the
// whole range.
bool OpenGLVertexBuffer::AcceptsIndices(const u32* data, u32 first, u32 count, u32 baseVertex) const
{
    if (!IsRangeInside(first, count, allocatedIndexCount) || (data == nullptr && count > 0))
        return false;
    // An index that names no vertex would make OpenGL read past the arrays.
    for (u32 i = 0; i < count; ++i)
    {
        if (static_cast<u64>(data[i]) + baseVertex >= allocatedVertexCount)
            return false;
    }
    return true;
}

// Frames lie one after another, each as long as the allocated vertex count. With 10 vertices
// allocated, vertex 2 of frame 1 starts at float (1 * 10 + 2) * 3 = 36.
bool OpenGLVertexBuffer::SetPositions(const void* data, u32 first, u32 count, u32 frame, bool nativeByteOrder)
{
    if (!AcceptsPositions(data, first, count, frame))
        return false;
    const u64 start = (static_cast<u64>(frame) * allocatedVertexCount + first) * 3;
    CopyWords(positionValues.data() + start, data, static_cast<u64>(count) * 3, nativeByteOrder);
    return true;
}

bool OpenGLVertexBuffer::SetNormals(const float* data, u32 first, u32 count)
{
    if (!AcceptsNormals(data, first, count))
        return false;
    CopyWords(normalValues.data() + static_cast<u64>(first) * 3, data, static_cast<u64>(count) * 3, true);
    return true;
}

bool OpenGLVertexBuffer::SetNormals(const void* data, bool nativeByteOrder)
{
    if (!AcceptsNormals(data, 0, vertexCountInUse))
        return false;
    CopyWords(normalValues.data(), data, static_cast<u64>(vertexCountInUse) * 3, nativeByteOrder);
    return true;
}

bool OpenGLVertexBuffer::SetColors(const float* data, u32 first, u32 count, u32 frame)
{
    if (!AcceptsColors(data, first, count, frame))
        return false;
    const u64 start = (static_cast<u64>(frame) * allocatedVertexCount + first) * 4;
    CopyWords(colorValues.data() + start, data, static_cast<u64>(count) * 4, true);
    return true;
}

bool OpenGLVertexBuffer::SetTextureCoordinates(const float* data, u32 set)
{
    return SetTextureCoordinates(static_cast<const void*>(data), set, true);
}

bool OpenGLVertexBuffer::SetTextureCoordinates(const void* data, u32 set, bool nativeByteOrder)
{
    if (!AcceptsTextureCoordinates(data, set))
        return false;
    TextureCoordinateSet& target = textureCoordinateSets[set];
    CopyWords(target.values.data(), data, static_cast<u64>(vertexCountInUse) * target.components, nativeByteOrder);
    return true;
}

// Stores baseVertex already added in, so Draw needs no offset. The whole range is checked before
// the first write, so a refusal leaves the old indices intact.
bool OpenGLVertexBuffer::SetIndices(const u32* data, u32 first, u32 count, u32 baseVertex)
{
    if (!AcceptsIndices(data, first, count, baseVertex))
        return false;
    for (u32 i = 0; i < count; ++i)
        indexValues[static_cast<u64>(first) + i] = data[i] + baseVertex;
    return true;
}

float* OpenGLVertexBuffer::GetPositions(u32& stride, u32 frame)
{
    stride = 12;
    if (frame >= frameCount || positionValues.empty())
        return nullptr;
    return positionValues.data() + static_cast<u64>(frame) * allocatedVertexCount * 3;
}

float* OpenGLVertexBuffer::GetNormals(u32& stride)
{
    stride = 12;
    return normalValues.empty() ? nullptr : normalValues.data();
}

float* OpenGLVertexBuffer::GetTextureCoordinates(u32& stride, u32 set)
{
    if (set >= textureCoordinateSets.size())
    {
        stride = 0;
        return nullptr;
    }
    stride = textureCoordinateSets[set].components * 4;
    std::vector<float>& values = textureCoordinateSets[set].values;
    return values.empty() ? nullptr : values.data();
}

float* OpenGLVertexBuffer::GetColors(u32& stride)
{
    stride = 16;
    return colorValues.empty() ? nullptr : colorValues.data();
}

u32* OpenGLVertexBuffer::GetIndices()
{
    return indexValues.empty() ? nullptr : indexValues.data();
}

bool OpenGLVertexBuffer::SetPrimitiveType(PrimitiveType type)
{
    // The unsigned cast turns a negative value into a large one, so one comparison covers both
    // ends of the table.
    if (static_cast<u32>(type) >= std::size(kPrimitives))
        return false;
    primitive = kPrimitives[type];
    return true;
}

// Returns false with the arrays freed when memory runs out. A frames value of 0 means one frame,
// and whether colours exist follows from the colour frame count given at construction.
bool OpenGLVertexBuffer::Allocate(bool normals, const BasicArray<u32>& textureCoordinateComponents, u32 frames)
{
    if (allocatedVertexCount == 0 || allocatedIndexCount == 0)
        return false;
    try
    {
        frameCount = frames == 0 ? 1 : frames;
        normalsAllocated = normals;
        colorsAllocated = colorFrameCount != 0;
        textureCoordinateSets.assign(textureCoordinateComponents.GetSize(), TextureCoordinateSet());
        for (u32 set = 0; set < textureCoordinateComponents.GetSize(); ++set)
            textureCoordinateSets[set].components = textureCoordinateComponents[set];
        // The flags, frame count and component counts above are set even without client arrays,
        // because the Accepts checks and a derived kind's layout read them.
        if (!keepsClientCopy)
            return true;
        const u64 vertices = allocatedVertexCount;
        positionValues.assign(static_cast<u64>(frameCount) * vertices * 3, 0.0f);
        if (normals)
            normalValues.assign(vertices * 3, 0.0f);
        if (colorsAllocated)
            colorValues.assign(static_cast<u64>(colorFrameCount) * vertices * 4, 0.0f);
        indexValues.assign(allocatedIndexCount, 0);
        for (TextureCoordinateSet& set : textureCoordinateSets)
            set.values.assign(vertices * set.components, 0.0f);
    }
    catch (const std::bad_alloc&)
    {
        Free();
        return false;
    }
    catch (const std::length_error&)
    {
        Free();
        return false;
    }
    return true;
}

// Points OpenGL at the first frame of each array. These are plain addresses, so the arrays must
// not be reallocated before Draw, and no object may be bound to GL_ARRAY_BUFFER, or the addresses
// would be read as offsets into it.
void OpenGLVertexBuffer::Bind()
{
    if (positionValues.empty())
        return;
    const OpenGLDispatch& gl = GL();
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, 0, positionValues.data());
    if (HasNormals())
    {
        gl.EnableClientState(GL_NORMAL_ARRAY);
        gl.NormalPointer(GL_FLOAT, 0, normalValues.data());
    }
    else
    {
        // Client state outlives the buffer that set it: a normal array left enabled by an earlier
        // buffer would still be read during this draw.
        gl.DisableClientState(GL_NORMAL_ARRAY);
    }
    if (HasColors())
    {
        gl.EnableClientState(GL_COLOR_ARRAY);
        gl.ColorPointer(4, GL_FLOAT, 0, colorValues.data());
        gl.ColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        gl.Enable(GL_COLOR_MATERIAL);
    }
    else
    {
        gl.Disable(GL_COLOR_MATERIAL);
        gl.DisableClientState(GL_COLOR_ARRAY);
    }
    if (textureCoordinateSets.empty())
    {
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        return;
    }
    // Only set 0 is bound here; no buffer in the program has more than one.
    if (textureCoordinateSets.size() > 1 && render->GetExtensions().multitexture)
        gl.ClientActiveTexture(GL_TEXTURE0);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.TexCoordPointer(static_cast<GLint>(textureCoordinateSets[0].components), GL_FLOAT, 0,
                       textureCoordinateSets[0].values.data());
}

void OpenGLVertexBuffer::Draw()
{
    // A freed buffer has nothing to draw from.
    if (indexValues.size() < indexCountInUse || positionValues.empty())
        return;
    render->ApplyMaterialColors();
    GL().DrawElements(primitive, static_cast<GLsizei>(indexCountInUse), GL_UNSIGNED_INT, indexValues.data());
    render->NoteIndicesDrawn(indexCountInUse);
}

// Assigning new vectors gives the memory back, which clear would not have to do. Dropping the
// flags also makes later normal and colour writes fail their checks.
void OpenGLVertexBuffer::Free()
{
    normalsAllocated = false;
    colorsAllocated = false;
    positionValues = std::vector<float>();
    normalValues = std::vector<float>();
    colorValues = std::vector<float>();
    textureCoordinateSets = std::vector<TextureCoordinateSet>();
    indexValues = std::vector<u32>();
}

} // namespace VARO
