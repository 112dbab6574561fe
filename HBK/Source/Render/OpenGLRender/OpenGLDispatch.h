/*
 * Lists OpenGL functions once, as macro rows, and turns the rows into a struct of function
 * pointers, so that an entry point's field, lookup name and throwing substitute come from the same
 * text. Each list takes the name of a macro and applies it to its rows; the user defines that
 * macro, expands the list and undefines it again. The list a row stands in decides how it is
 * looked up and whether its absence makes loading answer false. A table has to be loaded or filled
 * before use, because a default-constructed one holds null pointers.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>

namespace VARO {

// Every OpenGL entry point the rendering code calls, as
// ENTRY(result, name, parameters, arguments). The first block is OpenGL 1.1 and
// must be present; the second comes from extensions and may be missing.
#define VARO_OPENGL_REQUIRED_ENTRY_POINTS(ENTRY) \
    ENTRY(const GLubyte*, GetString, (GLenum name), (name)) \
    ENTRY(void, GetIntegerv, (GLenum name, GLint* values), (name, values)) \
    ENTRY(void, GetFloatv, (GLenum name, GLfloat* values), (name, values)) \
    ENTRY(GLenum, GetError, (), ()) \
    ENTRY(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    ENTRY(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    ENTRY(void, Enable, (GLenum capability), (capability)) \
    ENTRY(void, Disable, (GLenum capability), (capability)) \
    ENTRY(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    ENTRY(void, Clear, (GLbitfield mask), (mask)) \
    ENTRY(void, CullFace, (GLenum mode), (mode)) \
    ENTRY(void, PolygonMode, (GLenum face, GLenum mode), (face, mode)) \
    ENTRY(void, FrontFace, (GLenum mode), (mode)) \
    ENTRY(void, LineWidth, (GLfloat width), (width)) \
    ENTRY(void, DepthFunc, (GLenum function), (function)) \
    ENTRY(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units)) \
    ENTRY(void, AlphaFunc, (GLenum function, GLclampf reference), (function, reference)) \
    ENTRY(void, BlendFunc, (GLenum source, GLenum destination), (source, destination)) \
    ENTRY(void, ClipPlane, (GLenum plane, const GLdouble* equation), (plane, equation)) \
    ENTRY(void, LightModeli, (GLenum name, GLint value), (name, value)) \
    ENTRY(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), \
          (red, green, blue, alpha)) \
    ENTRY(void, DepthMask, (GLboolean flag), (flag)) \
    ENTRY(void, MatrixMode, (GLenum mode), (mode)) \
    ENTRY(void, LoadMatrixf, (const GLfloat* matrix), (matrix)) \
    ENTRY(void, LoadIdentity, (), ()) \
    ENTRY(void, PushMatrix, (), ()) \
    ENTRY(void, PopMatrix, (), ()) \
    ENTRY(void, Lightfv, (GLenum light, GLenum name, const GLfloat* values), (light, name, values)) \
    ENTRY(void, Lightf, (GLenum light, GLenum name, GLfloat value), (light, name, value)) \
    ENTRY(void, Color4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha), (red, green, blue, alpha)) \
    ENTRY(void, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha)) \
    ENTRY(void, Color4fv, (const GLfloat* color), (color)) \
    ENTRY(void, Materialfv, (GLenum face, GLenum name, const GLfloat* values), (face, name, values)) \
    ENTRY(void, Materialf, (GLenum face, GLenum name, GLfloat value), (face, name, value)) \
    ENTRY(void, TexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value)) \
    ENTRY(void, BindTexture, (GLenum target, GLuint texture), (target, texture)) \
    ENTRY(void, Begin, (GLenum mode), (mode)) \
    ENTRY(void, End, (), ()) \
    ENTRY(void, Normal3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    ENTRY(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z)) \
    ENTRY(void, EnableClientState, (GLenum array), (array)) \
    ENTRY(void, DisableClientState, (GLenum array), (array)) \
    ENTRY(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer), \
          (size, type, stride, pointer)) \
    ENTRY(void, NormalPointer, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer)) \
    ENTRY(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer), \
          (size, type, stride, pointer)) \
    ENTRY(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer), \
          (size, type, stride, pointer)) \
    ENTRY(void, ColorMaterial, (GLenum face, GLenum mode), (face, mode)) \
    ENTRY(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), \
          (mode, count, type, indices)) \
    ENTRY(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    ENTRY(void, Flush, (), ()) \
    ENTRY(void, Finish, (), ()) \
    ENTRY(void, ReadPixels, \
          (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels), \
          (x, y, width, height, format, type, pixels)) \
    ENTRY(void, ReadBuffer, (GLenum mode), (mode)) \
    ENTRY(void, PixelStorei, (GLenum name, GLint value), (name, value)) \
    ENTRY(void, GenTextures, (GLsizei count, GLuint* names), (count, names)) \
    ENTRY(void, DeleteTextures, (GLsizei count, const GLuint* names), (count, names)) \
    ENTRY(void, PrioritizeTextures, (GLsizei count, const GLuint* names, const GLclampf* priorities), \
          (count, names, priorities)) \
    ENTRY(void, TexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value)) \
    ENTRY(void, TexGeni, (GLenum coordinate, GLenum name, GLint value), (coordinate, name, value)) \
    ENTRY(void, TexImage2D, \
          (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, \
           GLenum format, GLenum type, const void* pixels), \
          (target, level, internalFormat, width, height, border, format, type, pixels)) \
    ENTRY(void, TexSubImage2D, \
          (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, \
           GLenum type, const void* pixels), \
          (target, level, x, y, width, height, format, type, pixels)) \
    ENTRY(void, CopyTexSubImage2D, \
          (GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width, \
           GLsizei height), \
          (target, level, xOffset, yOffset, x, y, width, height))

// Each is looked up under its core name first, then with the suffix "ARB",
// then "EXT".
#define VARO_OPENGL_EXTENSION_ENTRY_POINTS(ENTRY) \
    ENTRY(void, ActiveTexture, (GLenum unit), (unit)) \
    ENTRY(void, BlendFuncSeparate, \
          (GLenum sourceColour, GLenum destinationColour, GLenum sourceAlpha, GLenum destinationAlpha), \
          (sourceColour, destinationColour, sourceAlpha, destinationAlpha)) \
    ENTRY(void, ClientActiveTexture, (GLenum unit), (unit)) \
    ENTRY(void, GenBuffers, (GLsizei count, GLuint* names), (count, names)) \
    ENTRY(void, DeleteBuffers, (GLsizei count, const GLuint* names), (count, names)) \
    ENTRY(void, BindBuffer, (GLenum target, GLuint name), (target, name)) \
    ENTRY(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), \
          (target, size, data, usage)) \
    ENTRY(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), \
          (target, offset, size, data)) \
    ENTRY(void, TexImage3D, \
          (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth, \
           GLint border, GLenum format, GLenum type, const void* pixels), \
          (target, level, internalFormat, width, height, depth, border, format, type, pixels)) \
    ENTRY(void, GenFramebuffers, (GLsizei count, GLuint* names), (count, names)) \
    ENTRY(void, DeleteFramebuffers, (GLsizei count, const GLuint* names), (count, names)) \
    ENTRY(void, BindFramebuffer, (GLenum target, GLuint name), (target, name)) \
    ENTRY(void, FramebufferTexture2D, \
          (GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level), \
          (target, attachment, textureTarget, texture, level)) \
    ENTRY(GLenum, CheckFramebufferStatus, (GLenum target), (target)) \
    ENTRY(void, DrawBuffers, (GLsizei count, const GLenum* buffers), (count, buffers)) \
    ENTRY(void, GenQueries, (GLsizei count, GLuint* names), (count, names)) \
    ENTRY(void, DeleteQueries, (GLsizei count, const GLuint* names), (count, names)) \
    ENTRY(void, BeginQuery, (GLenum target, GLuint name), (target, name)) \
    ENTRY(void, EndQuery, (GLenum target), (target)) \
    ENTRY(void, GetQueryiv, (GLenum target, GLenum name, GLint* values), (target, name, values)) \
    ENTRY(void, GetQueryObjectuiv, (GLuint query, GLenum name, GLuint* values), (query, name, values)) \
    ENTRY(void, VertexAttribDivisor, (GLuint index, GLuint divisor), (index, divisor)) \
    ENTRY(void, DrawElementsInstanced, \
          (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances), \
          (mode, count, type, indices, instances)) \
    VARO_OPENGL_SHADER_ENTRY_POINTS(ENTRY) \
    VARO_OPENGL_SHADER_OBJECT_ARB_ENTRY_POINTS(ENTRY)

// The OpenGL 2.0 shading API.
#define VARO_OPENGL_SHADER_ENTRY_POINTS(ENTRY) \
    ENTRY(GLuint, CreateShader, (GLenum type), (type)) \
    ENTRY(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* texts, const GLint* lengths), \
          (shader, count, texts, lengths)) \
    ENTRY(void, CompileShader, (GLuint shader), (shader)) \
    ENTRY(void, GetShaderiv, (GLuint shader, GLenum name, GLint* values), (shader, name, values)) \
    ENTRY(void, GetShaderInfoLog, (GLuint shader, GLsizei size, GLsizei* length, GLchar* log), \
          (shader, size, length, log)) \
    ENTRY(void, DeleteShader, (GLuint shader), (shader)) \
    ENTRY(GLuint, CreateProgram, (), ()) \
    ENTRY(void, AttachShader, (GLuint program, GLuint shader), (program, shader)) \
    ENTRY(void, LinkProgram, (GLuint program), (program)) \
    ENTRY(void, GetProgramiv, (GLuint program, GLenum name, GLint* values), (program, name, values)) \
    ENTRY(void, GetProgramInfoLog, (GLuint program, GLsizei size, GLsizei* length, GLchar* log), \
          (program, size, length, log)) \
    ENTRY(void, UseProgram, (GLuint program), (program)) \
    ENTRY(void, DeleteProgram, (GLuint program), (program)) \
    ENTRY(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name)) \
    ENTRY(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name)) \
    ENTRY(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name)) \
    ENTRY(void, VertexAttribPointer, \
          (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer), \
          (index, size, type, normalized, stride, pointer)) \
    ENTRY(void, EnableVertexAttribArray, (GLuint index), (index)) \
    ENTRY(void, DisableVertexAttribArray, (GLuint index), (index)) \
    ENTRY(void, Uniform1f, (GLint location, GLfloat x), (location, x)) \
    ENTRY(void, Uniform2f, (GLint location, GLfloat x, GLfloat y), (location, x, y)) \
    ENTRY(void, Uniform3f, (GLint location, GLfloat x, GLfloat y, GLfloat z), (location, x, y, z)) \
    ENTRY(void, Uniform4f, (GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (location, x, y, z, w)) \
    ENTRY(void, Uniform1i, (GLint location, GLint i), (location, i)) \
    ENTRY(void, Uniform2i, (GLint location, GLint i, GLint j), (location, i, j)) \
    ENTRY(void, Uniform3i, (GLint location, GLint i, GLint j, GLint k), (location, i, j, k)) \
    ENTRY(void, Uniform4i, (GLint location, GLint i, GLint j, GLint k, GLint l), (location, i, j, k, l)) \
    ENTRY(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* values), \
          (location, count, transpose, values)) \
    ENTRY(void, VertexAttrib1f, (GLuint index, GLfloat x), (index, x)) \
    ENTRY(void, VertexAttrib2f, (GLuint index, GLfloat x, GLfloat y), (index, x, y)) \
    ENTRY(void, VertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z)) \
    ENTRY(void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w))

// The older ARB shader-object extension, under its own names.
#define VARO_OPENGL_SHADER_OBJECT_ARB_ENTRY_POINTS(ENTRY) \
    ENTRY(GLhandleARB, CreateShaderObjectARB, (GLenum type), (type)) \
    ENTRY(void, ShaderSourceARB, \
          (GLhandleARB shader, GLsizei count, const GLcharARB** texts, const GLint* lengths), \
          (shader, count, texts, lengths)) \
    ENTRY(void, CompileShaderARB, (GLhandleARB shader), (shader)) \
    ENTRY(void, GetObjectParameterivARB, (GLhandleARB object, GLenum name, GLint* values), (object, name, values)) \
    ENTRY(void, GetInfoLogARB, (GLhandleARB object, GLsizei size, GLsizei* length, GLcharARB* log), \
          (object, size, length, log)) \
    ENTRY(void, DeleteObjectARB, (GLhandleARB object), (object)) \
    ENTRY(GLhandleARB, CreateProgramObjectARB, (), ()) \
    ENTRY(void, AttachObjectARB, (GLhandleARB program, GLhandleARB shader), (program, shader)) \
    ENTRY(void, LinkProgramARB, (GLhandleARB program), (program)) \
    ENTRY(void, ValidateProgramARB, (GLhandleARB program), (program)) \
    ENTRY(void, UseProgramObjectARB, (GLhandleARB program), (program)) \
    ENTRY(GLint, GetUniformLocationARB, (GLhandleARB program, const GLcharARB* name), (program, name)) \
    ENTRY(void, Uniform1fARB, (GLint location, GLfloat x), (location, x)) \
    ENTRY(void, Uniform2fARB, (GLint location, GLfloat x, GLfloat y), (location, x, y)) \
    ENTRY(void, Uniform3fARB, (GLint location, GLfloat x, GLfloat y, GLfloat z), (location, x, y, z)) \
    ENTRY(void, Uniform4fARB, (GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (location, x, y, z, w)) \
    ENTRY(void, Uniform1iARB, (GLint location, GLint i), (location, i)) \
    ENTRY(void, Uniform2iARB, (GLint location, GLint i, GLint j), (location, i, j)) \
    ENTRY(void, Uniform3iARB, (GLint location, GLint i, GLint j, GLint k), (location, i, j, k)) \
    ENTRY(void, Uniform4iARB, (GLint location, GLint i, GLint j, GLint k, GLint l), (location, i, j, k, l)) \
    ENTRY(void, UniformMatrix4fvARB, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* values), \
          (location, count, transpose, values))

// Joins both lists for work that treats all entry points alike: declaring the fields, defining the
// throwing functions and filling null entries. Looking addresses up expands the two lists
// separately, since only the extension rows are retried with a suffix and only the required rows
// count towards the result. The two shader lists arrive through the extension list. A new row
// therefore belongs in one of the lists below this one, not here, and in just one of them: a name
// that appeared twice would declare the same field twice and fail to compile.
#define VARO_OPENGL_ENTRY_POINTS(ENTRY) \
    VARO_OPENGL_REQUIRED_ENTRY_POINTS(ENTRY) \
    VARO_OPENGL_EXTENSION_ENTRY_POINTS(ENTRY)

// The one table through which the rendering code reaches OpenGL. The renderer
// fills it from the drawing context at start-up; tests fill it with recording
// entry points instead, so no code here depends on a GPU or a windowing library.
struct OpenGLDispatch
{
// Uses the first three columns of a row; the argument list is there for expansions that pass a
// call on. The row for Enable becomes void(GLAPIENTRY* Enable)(GLenum capability) = nullptr.
// GLAPIENTRY has to stand inside the parentheses because it is part of the pointer's type: on
// platforms where OpenGL has a calling convention of its own, a pointer without it would call the
// driver wrongly. Fields carry no "gl" prefix, which the loader adds when it builds the lookup
// name, so a row written with the prefix would be searched as "glgl" and not be found.
#define VARO_OPENGL_DECLARE_ENTRY(Result, Name, Parameters, Arguments) Result(GLAPIENTRY* Name) Parameters = nullptr;
    // The fields come out in row order, required entries first. The null initialisers matter to
    // the loader: it resets a table by assigning a fresh one, and it recognises a missing entry
    // point by the null that is left. Adding, removing or moving a row changes the layout of the
    // struct, so code that shares a table must be built against the same lists.
    VARO_OPENGL_ENTRY_POINTS(VARO_OPENGL_DECLARE_ENTRY)
#undef VARO_OPENGL_DECLARE_ENTRY
};

// The drawing context's "get proc address": the address of an entry point by
// its OpenGL name, or null.
using OpenGLProcAddressFunction = std::function<void*(const char* name)>;

// Fills every entry from the context's lookup. An entry point the context
// does not have is filled with one that throws, so that calling it is a failure
// the crash guard catches rather than a jump to address 0. False when an
// OpenGL 1.1 entry point is missing (extension entry points may be).
bool LoadOpenGLDispatch(OpenGLDispatch& dispatch, const OpenGLProcAddressFunction& getProcAddress);

// A table whose every entry throws: what a renderer without a context draws with.
OpenGLDispatch MakeMissingOpenGLDispatch();

} // namespace VARO
