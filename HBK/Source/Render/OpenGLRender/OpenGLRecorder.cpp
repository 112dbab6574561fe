/*
 * Replaces the driver in tests: the functions in the dispatch table write each call down as text
 * and then answer from the state of the active recorder. Driver entry points carry no object
 * argument, so they find their recorder through one static pointer, which the constructor sets and
 * the destructor puts back. Macro-made functions give the plain entries a zero answer, and
 * hand-written ones take over where output must be filled in or input copied. Recording comes
 * before answering, so a call made to fail still appears in the log but fills in no output.
 */
#include "Render/OpenGLRender/OpenGLRecorder.h"

#include "Base/Assertions.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace VARO {

namespace {

// Returned by reference so that the constructor and destructor can assign through it. The pointer
// is null while no recorder exists, and it is shared by all threads.
OpenGLRecorder*& ActiveRecorder()
{
    static OpenGLRecorder* active = nullptr;
    return active;
}

// Records the call and throws when the test made it fail; answers zero.
template <class Result>
Result Recorded(std::string call)
{
    OpenGLRecorder::Active().Record(std::move(call));
    // A void entry has nothing to return, so the zero value is built for other result types alone.
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

// Makes one function per entry point, with the driver's own signature and calling convention.
// Parameters and Arguments arrive with their parentheses, which is why they are pasted in without
// any here.
#define VARO_OPENGL_RECORDING_ENTRY(Result, Name, Parameters, Arguments) \
    Result GLAPIENTRY Record##Name Parameters \
    { \
        return Recorded<Result>(OpenGLRecorder::Call("gl" #Name VARO_OPENGL_PREPEND_COMMA Arguments)); \
    }
// The comma appears only when there are arguments, so an entry without any expands to
// Call("glFlush") and not to a call with a dangling comma.
#define VARO_OPENGL_PREPEND_COMMA(...) __VA_OPT__(, ) __VA_ARGS__
VARO_OPENGL_ENTRY_POINTS(VARO_OPENGL_RECORDING_ENTRY)
#undef VARO_OPENGL_RECORDING_ENTRY

const GLubyte* GLAPIENTRY AnswerGetString(GLenum name)
{
    Recorded<void>(OpenGLRecorder::Call("glGetString", name));
    return OpenGLRecorder::Active().AnswerString(name);
}

void GLAPIENTRY AnswerGetIntegerv(GLenum name, GLint* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetIntegerv", name));
    // One element is written, so for a name that answers several values the rest of the caller's
    // array stays as it was.
    values[0] = OpenGLRecorder::Active().AnswerInteger(name);
}

void GLAPIENTRY AnswerGetFloatv(GLenum name, GLfloat* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetFloatv", name));
    // Float queries share the integer answers, so a test can give them whole numbers only.
    values[0] = static_cast<GLfloat>(OpenGLRecorder::Active().AnswerInteger(name));
}

GLenum GLAPIENTRY AnswerGetError()
{
    Recorded<void>("glGetError()");
    return OpenGLRecorder::Active().NextError();
}

// Buffers, framebuffers, queries, shaders and programs take their names from one counter: two
// buffers followed by a framebuffer are named 1, 2 and 3.
void GLAPIENTRY AnswerGenBuffers(GLsizei count, GLuint* names)
{
    Recorded<void>(OpenGLRecorder::Call("glGenBuffers", count));
    for (GLsizei i = 0; i < count; ++i)
        names[i] = OpenGLRecorder::Active().NextBufferName();
}

void GLAPIENTRY AnswerGenTextures(GLsizei count, GLuint* names)
{
    Recorded<void>(OpenGLRecorder::Call("glGenTextures", count));
    // Textures have a counter of their own, so the first texture is 1 whatever else was made
    // before it.
    for (GLsizei i = 0; i < count; ++i)
        names[i] = OpenGLRecorder::Active().NextTextureName();
}

void GLAPIENTRY AnswerGenFramebuffers(GLsizei count, GLuint* names)
{
    Recorded<void>(OpenGLRecorder::Call("glGenFramebuffers", count));
    for (GLsizei i = 0; i < count; ++i)
        names[i] = OpenGLRecorder::Active().NextBufferName();
}

void GLAPIENTRY AnswerGenQueries(GLsizei count, GLuint* names)
{
    Recorded<void>(OpenGLRecorder::Call("glGenQueries", count));
    for (GLsizei i = 0; i < count; ++i)
        names[i] = OpenGLRecorder::Active().NextBufferName();
}

// Deletions are written with the first name, which is what tests look for.
void GLAPIENTRY AnswerDeleteTextures(GLsizei count, const GLuint* names)
{
    // With a count of zero the array is not read, and 0 is written in place of the first name.
    Recorded<void>(OpenGLRecorder::Call("glDeleteTextures", count, count > 0 ? names[0] : 0u));
}

void GLAPIENTRY AnswerDeleteFramebuffers(GLsizei count, const GLuint* names)
{
    Recorded<void>(OpenGLRecorder::Call("glDeleteFramebuffers", count, count > 0 ? names[0] : 0u));
}

void GLAPIENTRY AnswerPrioritizeTextures(GLsizei count, const GLuint* names, const GLclampf* priorities)
{
    Recorded<void>(
        OpenGLRecorder::Call("glPrioritizeTextures", count, count > 0 ? names[0] : 0u, count > 0 ? priorities[0] : 0.0f));
}

void GLAPIENTRY AnswerDrawBuffers(GLsizei count, const GLenum*)
{
    // The list of attachments is left out of the text, so tests can check how many buffers were
    // chosen but not which.
    Recorded<void>(OpenGLRecorder::Call("glDrawBuffers", count));
}

GLenum GLAPIENTRY AnswerCheckFramebufferStatus(GLenum target)
{
    Recorded<void>(OpenGLRecorder::Call("glCheckFramebufferStatus", target));
    return OpenGLRecorder::Active().GetFramebufferStatus();
}

void GLAPIENTRY AnswerGetQueryiv(GLenum target, GLenum name, GLint* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetQueryiv", target, name));
    // The target plays no part in the answer. The counter bits are 0 until a test sets them with
    // SetInteger, and IsOcclusionQuerySupported then answers false for a driver with
    // occlusionQuery.
    values[0] = OpenGLRecorder::Active().AnswerInteger(name);
}

void GLAPIENTRY AnswerGetQueryObjectuiv(GLuint query, GLenum name, GLuint* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetQueryObjectuiv", query, name));
    OpenGLRecorder& recorder = OpenGLRecorder::Active();
    // Any name other than the availability is taken as a request for the result. Asking for the
    // availability uses up one unanswered poll, while reading the result changes nothing.
    values[0] = name == GL_QUERY_RESULT_AVAILABLE ? recorder.AnswerQueryAvailable() : recorder.GetQueryResult();
}

void GLAPIENTRY AnswerPixelStorei(GLenum name, GLint value)
{
    Recorded<void>(OpenGLRecorder::Call("glPixelStorei", name, value));
    // Kept so that CopyUpload can work out how far apart the rows of a later upload are.
    OpenGLRecorder::Active().SetUnpack(name, value);
}

// Gives the bytes one pixel takes in client memory: GL_RGB with GL_FLOAT is 3 * 4 = 12,
// GL_LUMINANCE with bytes is 1. Formats not named here count as four components and types not
// named as one byte each, so a format or type of another size needs its own case.
std::size_t BytesPerPixel(GLenum format, GLenum type)
{
    std::size_t components = 4;
    if (format == GL_LUMINANCE)
        components = 1;
    else if (format == GL_RGB || format == GL_BGR)
        components = 3;
    switch (type)
    {
    case GL_FLOAT:
        return components * 4;
    case GL_HALF_FLOAT_ARB:
        return components * 2;
    // A packed type holds the whole pixel in 32 bits, whatever the number of components.
    case GL_UNSIGNED_INT_8_8_8_8_REV:
        return 4;
    default:
        return components;
    }
}

// Copies what a driver would read for an upload of width x height pixels.
void CopyUpload(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    // Null pixels are valid in OpenGL for glTexImage2D, which then reserves storage without
    // reading anything.
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    OpenGLRecorder& recorder = OpenGLRecorder::Active();
    const std::size_t pixelBytes = BytesPerPixel(format, type);
    const GLint rowLength = recorder.GetUnpack(GL_UNPACK_ROW_LENGTH);
    const GLint alignment = std::max(1, recorder.GetUnpack(GL_UNPACK_ALIGNMENT));
    // A row length set by the caller replaces the width as the distance between rows, so a narrow
    // upload can be cut from wider rows.
    std::size_t rowBytes = pixelBytes * static_cast<std::size_t>(rowLength > 0 ? rowLength : width);
    // Rounds the row up to the alignment: three GL_RGB pixels of bytes take 9 bytes, which become
    // 12 under the default alignment of 4.
    rowBytes = (rowBytes + alignment - 1) / alignment * alignment;
    // The last row ends with its last pixel and not with its padding. With 9 bytes of pixels,
    // 12-byte rows and a height of 2 the total is 12 + 9 = 21; counting the padding would read
    // past a buffer that is just large enough.
    const std::size_t total = rowBytes * static_cast<std::size_t>(height - 1) + pixelBytes * width;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    recorder.AddUpload(std::vector<std::uint8_t>(bytes, bytes + total));
}

void GLAPIENTRY AnswerTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                 GLint border, GLenum format, GLenum type, const void* pixels)
{
    // The pixel pointer is written as 0 or 1 instead of its address, so that the expected text is
    // the same in each run.
    Recorded<void>(OpenGLRecorder::Call("glTexImage2D", target, level, internalFormat, width, height, border, format,
                                        type, pixels == nullptr ? 0 : 1));
    CopyUpload(width, height, format, type, pixels);
}

void GLAPIENTRY AnswerTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                    GLenum format, GLenum type, const void* pixels)
{
    Recorded<void>(
        OpenGLRecorder::Call("glTexSubImage2D", target, level, x, y, width, height, format, type, pixels == nullptr ? 0 : 1));
    CopyUpload(width, height, format, type, pixels);
}

GLuint GLAPIENTRY AnswerCreateShader(GLenum type)
{
    Recorded<void>(OpenGLRecorder::Call("glCreateShader", type));
    return OpenGLRecorder::Active().NextBufferName();
}

GLuint GLAPIENTRY AnswerCreateProgram()
{
    Recorded<void>("glCreateProgram()");
    return OpenGLRecorder::Active().NextBufferName();
}

GLhandleARB GLAPIENTRY AnswerCreateShaderObjectARB(GLenum type)
{
    Recorded<void>(OpenGLRecorder::Call("glCreateShaderObjectARB", type));
    return OpenGLRecorder::Active().NextBufferName();
}

GLhandleARB GLAPIENTRY AnswerCreateProgramObjectARB()
{
    Recorded<void>("glCreateProgramObjectARB()");
    return OpenGLRecorder::Active().NextBufferName();
}

void KeepSources(GLsizei count, const GLchar* const* texts, const GLint* lengths)
{
    for (GLsizei i = 0; i < count; ++i)
    {
        // A null array of lengths, or a negative entry in it, means that the text runs to its
        // terminator. Each piece becomes an entry of its own, so a source handed over in three
        // pieces gives three.
        const bool sized = lengths != nullptr && lengths[i] >= 0;
        OpenGLRecorder::Active().AddShaderSource(sized ? std::string(texts[i], static_cast<std::size_t>(lengths[i]))
                                                       : std::string(texts[i]));
    }
}

void GLAPIENTRY AnswerShaderSource(GLuint shader, GLsizei count, const GLchar* const* texts, const GLint* lengths)
{
    Recorded<void>(OpenGLRecorder::Call("glShaderSource", shader, count));
    KeepSources(count, texts, lengths);
}

void GLAPIENTRY AnswerShaderSourceARB(GLhandleARB shader, GLsizei count, const GLcharARB** texts, const GLint* lengths)
{
    Recorded<void>(OpenGLRecorder::Call("glShaderSourceARB", shader, count));
    KeepSources(count, texts, lengths);
}

void GLAPIENTRY AnswerGetShaderiv(GLuint shader, GLenum name, GLint* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetShaderiv", shader, name));
    // The answer depends on the name alone, not on the shader. A compile status that was not set
    // is 0 and reads as a failure, and the log length has to be set with SetInteger too, since it
    // is not taken from SetInfoLog.
    values[0] = OpenGLRecorder::Active().AnswerInteger(name);
}

void GLAPIENTRY AnswerGetProgramiv(GLuint program, GLenum name, GLint* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetProgramiv", program, name));
    values[0] = OpenGLRecorder::Active().AnswerInteger(name);
}

void GLAPIENTRY AnswerGetObjectParameterivARB(GLhandleARB object, GLenum name, GLint* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetObjectParameterivARB", object, name));
    values[0] = OpenGLRecorder::Active().AnswerInteger(name);
}

// Copies the test's log as a driver would: at most size - 1 bytes and a terminator.
void AnswerLog(GLsizei size, GLsizei* length, GLchar* log)
{
    const std::string& text = OpenGLRecorder::Active().GetInfoLog();
    GLsizei copied = 0;
    if (size > 0 && log != nullptr)
    {
        // With a size of 4 and the text "error" this copies "err" and leaves room for the
        // terminator, which the reported length does not count.
        copied = static_cast<GLsizei>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
        std::copy(text.begin(), text.begin() + copied, log);
        log[copied] = '\0';
    }
    if (length != nullptr)
        *length = copied;
}

void GLAPIENTRY AnswerGetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log)
{
    Recorded<void>(OpenGLRecorder::Call("glGetShaderInfoLog", shader, size));
    AnswerLog(size, length, log);
}

void GLAPIENTRY AnswerGetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log)
{
    Recorded<void>(OpenGLRecorder::Call("glGetProgramInfoLog", program, size));
    AnswerLog(size, length, log);
}

void GLAPIENTRY AnswerGetInfoLogARB(GLhandleARB object, GLsizei size, GLsizei* length, GLcharARB* log)
{
    Recorded<void>(OpenGLRecorder::Call("glGetInfoLogARB", object, size));
    AnswerLog(size, length, log);
}

// Names are written in quotes, so tests can look for them.
std::string NamedCall(const char* function, GLuint program, const GLchar* name)
{
    return std::string(function) + "(" + std::to_string(program) + ", \"" + name + "\")";
}

GLint GLAPIENTRY AnswerGetUniformLocation(GLuint program, const GLchar* name)
{
    Recorded<void>(NamedCall("glGetUniformLocation", program, name));
    return OpenGLRecorder::Active().AnswerUniformLocation(name);
}

GLint GLAPIENTRY AnswerGetUniformLocationARB(GLhandleARB program, const GLcharARB* name)
{
    Recorded<void>(NamedCall("glGetUniformLocationARB", program, name));
    return OpenGLRecorder::Active().AnswerUniformLocation(name);
}

GLint GLAPIENTRY AnswerGetAttribLocation(GLuint program, const GLchar* name)
{
    Recorded<void>(NamedCall("glGetAttribLocation", program, name));
    return OpenGLRecorder::Active().AnswerAttribLocation(name);
}

// A matrix is written with its first and last elements.
void GLAPIENTRY AnswerUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    Recorded<void>(OpenGLRecorder::Call("glUniformMatrix4fv", location, count, transpose, values[0], values[15]));
}

void GLAPIENTRY AnswerUniformMatrix4fvARB(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    Recorded<void>(OpenGLRecorder::Call("glUniformMatrix4fvARB", location, count, transpose, values[0], values[15]));
}

void GLAPIENTRY AnswerBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    // The data pointer is recorded as its address, so a test that expects this call builds the
    // text with OpenGLRecorder::Address.
    Recorded<void>(OpenGLRecorder::Call("glBufferSubData", target, offset, size, data));
    if (data == nullptr || size <= 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied now, because the caller may change or free its buffer once the call has
    // returned.
    OpenGLRecorder::Active().AddBufferUpload({offset, std::vector<std::uint8_t>(bytes, bytes + size)});
}

} // namespace

GLint OpenGLRecorder::AnswerUniformLocation(const std::string& name) const
{
    const auto found = uniformLocations.find(name);
    return found == uniformLocations.end() ? -1 : found->second;
}

GLint OpenGLRecorder::AnswerAttribLocation(const std::string& name) const
{
    const auto found = attribLocations.find(name);
    return found == attribLocations.end() ? -1 : found->second;
}

GLuint OpenGLRecorder::AnswerQueryAvailable()
{
    // The hook runs before the answer is chosen, on successful polls too, so what it changes
    // through SetQueryAnswer already counts for this poll.
    if (queryPollHook)
        queryPollHook();
    // With two unanswered polls set, the first two answer 0 and the third gives queryAvailable.
    if (queryPollsUnanswered > 0)
    {
        --queryPollsUnanswered;
        return 0;
    }
    return queryAvailable;
}

GLint OpenGLRecorder::GetUnpack(GLenum name) const
{
    const auto found = unpack.find(name);
    if (found != unpack.end())
        return found->second;
    // These are the initial values of OpenGL: rows aligned to 4 bytes and a row length of 0, which
    // means that the width is used.
    return name == GL_UNPACK_ALIGNMENT ? 4 : 0;
}

OpenGLRecorder::OpenGLRecorder() : previous(ActiveRecorder())
{
    ActiveRecorder() = this;
// The plain entries are filled in first. The assignments below replace some of them and must stay
// after this expansion, which would otherwise overwrite them.
#define VARO_OPENGL_FILL_RECORDING_ENTRY(Result, Name, Parameters, Arguments) dispatch.Name = &Record##Name;
    VARO_OPENGL_ENTRY_POINTS(VARO_OPENGL_FILL_RECORDING_ENTRY)
#undef VARO_OPENGL_FILL_RECORDING_ENTRY
    dispatch.GetString = &AnswerGetString;
    dispatch.GetIntegerv = &AnswerGetIntegerv;
    dispatch.GetFloatv = &AnswerGetFloatv;
    dispatch.GetError = &AnswerGetError;
    dispatch.GenBuffers = &AnswerGenBuffers;
    dispatch.GenTextures = &AnswerGenTextures;
    dispatch.GenFramebuffers = &AnswerGenFramebuffers;
    dispatch.GenQueries = &AnswerGenQueries;
    dispatch.DeleteTextures = &AnswerDeleteTextures;
    dispatch.DeleteFramebuffers = &AnswerDeleteFramebuffers;
    dispatch.PrioritizeTextures = &AnswerPrioritizeTextures;
    dispatch.DrawBuffers = &AnswerDrawBuffers;
    dispatch.CheckFramebufferStatus = &AnswerCheckFramebufferStatus;
    dispatch.GetQueryiv = &AnswerGetQueryiv;
    dispatch.GetQueryObjectuiv = &AnswerGetQueryObjectuiv;
    dispatch.PixelStorei = &AnswerPixelStorei;
    dispatch.TexImage2D = &AnswerTexImage2D;
    dispatch.TexSubImage2D = &AnswerTexSubImage2D;
    dispatch.CreateShader = &AnswerCreateShader;
    dispatch.CreateProgram = &AnswerCreateProgram;
    dispatch.CreateShaderObjectARB = &AnswerCreateShaderObjectARB;
    dispatch.CreateProgramObjectARB = &AnswerCreateProgramObjectARB;
    dispatch.ShaderSource = &AnswerShaderSource;
    dispatch.ShaderSourceARB = &AnswerShaderSourceARB;
    dispatch.GetShaderiv = &AnswerGetShaderiv;
    dispatch.GetProgramiv = &AnswerGetProgramiv;
    dispatch.GetObjectParameterivARB = &AnswerGetObjectParameterivARB;
    dispatch.GetShaderInfoLog = &AnswerGetShaderInfoLog;
    dispatch.GetProgramInfoLog = &AnswerGetProgramInfoLog;
    dispatch.GetInfoLogARB = &AnswerGetInfoLogARB;
    dispatch.GetUniformLocation = &AnswerGetUniformLocation;
    dispatch.GetUniformLocationARB = &AnswerGetUniformLocationARB;
    dispatch.GetAttribLocation = &AnswerGetAttribLocation;
    dispatch.UniformMatrix4fv = &AnswerUniformMatrix4fv;
    dispatch.UniformMatrix4fvARB = &AnswerUniformMatrix4fvARB;
    dispatch.BufferSubData = &AnswerBufferSubData;
}

OpenGLRecorder::~OpenGLRecorder()
{
    // Recorders nest, so they must be destroyed in the reverse order of their making; otherwise a
    // recorder that is already gone could become the active one.
    ActiveRecorder() = previous;
}

OpenGLRecorder& OpenGLRecorder::Active()
{
    // A copied dispatch table outlives its recorder, but its functions may be called only while
    // some recorder exists.
    VARO_ASSERT(ActiveRecorder() != nullptr, "a recording entry point called without a recorder");
    return *ActiveRecorder();
}

void OpenGLRecorder::SetString(GLenum name, const std::string& text)
{
    strings[name] = text;
}

void OpenGLRecorder::SetInteger(GLenum name, GLint value)
{
    integers[name] = value;
}

void OpenGLRecorder::QueueError(GLenum error)
{
    errors.push_back(error);
}

void OpenGLRecorder::FailOn(const std::string& callName)
{
    failingCalls.push_back(callName);
}

std::vector<std::string> OpenGLRecorder::GetCallNames() const
{
    std::vector<std::string> names;
    names.reserve(calls.size());
    // Keeps the part before the parenthesis: "glViewport(10, 530, 100, 50)" gives "glViewport".
    for (const std::string& call : calls)
        names.push_back(call.substr(0, call.find('(')));
    return names;
}

bool OpenGLRecorder::Contains(const std::string& call) const
{
    // Compares the whole text, so the arguments must be written as Call writes them, with OpenGL
    // constants as decimal numbers.
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::size_t OpenGLRecorder::CountCalls(const std::string& callName) const
{
    const std::vector<std::string> names = GetCallNames();
    // Whole names are compared, so counting "glGenBuffers" leaves out "glGenBuffersARB".
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), callName));
}

std::string OpenGLRecorder::Address(const void* pointer)
{
    return "@" + std::to_string(reinterpret_cast<std::uintptr_t>(pointer));
}

std::string OpenGLRecorder::FormatFloat(double value)
{
    char text[32];
    // This format keeps six significant digits and drops trailing zeros, so 1.0f is written as 1
    // and 0.1f as 0.1.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void OpenGLRecorder::Record(std::string call)
{
    // The name is taken before the move below, which leaves the text in an unspecified state.
    const std::string name = call.substr(0, call.find('('));
    calls.push_back(std::move(call));
    if (std::find(failingCalls.begin(), failingCalls.end(), name) != failingCalls.end())
        throw std::runtime_error("recorded OpenGL failure in " + name);
}

const GLubyte* OpenGLRecorder::AnswerString(GLenum name) const
{
    const auto found = strings.find(name);
    // The pointer leads into the stored string, so it holds until SetString replaces that text or
    // the recorder is destroyed.
    return found == strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(found->second.c_str());
}

GLint OpenGLRecorder::AnswerInteger(GLenum name) const
{
    const auto found = integers.find(name);
    return found == integers.end() ? 0 : found->second;
}

GLenum OpenGLRecorder::NextError()
{
    if (errors.empty())
        return GL_NO_ERROR;
    const GLenum error = errors.front();
    errors.erase(errors.begin());
    return error;
}

} // namespace VARO
