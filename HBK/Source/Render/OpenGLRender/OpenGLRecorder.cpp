#include "Render/OpenGLRender/OpenGLRecorder.h"

#include "Base/Assertions.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace VARO {

namespace {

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
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

#define VARO_OPENGL_RECORDING_ENTRY(Result, Name, Parameters, Arguments) \
    Result GLAPIENTRY Record##Name Parameters \
    { \
        return Recorded<Result>(OpenGLRecorder::Call("gl" #Name VARO_OPENGL_PREPEND_COMMA Arguments)); \
    }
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
    values[0] = OpenGLRecorder::Active().AnswerInteger(name);
}

void GLAPIENTRY AnswerGetFloatv(GLenum name, GLfloat* values)
{
    Recorded<void>(OpenGLRecorder::Call("glGetFloatv", name));
    values[0] = static_cast<GLfloat>(OpenGLRecorder::Active().AnswerInteger(name));
}

GLenum GLAPIENTRY AnswerGetError()
{
    Recorded<void>("glGetError()");
    return OpenGLRecorder::Active().NextError();
}

void GLAPIENTRY AnswerGenBuffers(GLsizei count, GLuint* names)
{
    Recorded<void>(OpenGLRecorder::Call("glGenBuffers", count));
    for (GLsizei i = 0; i < count; ++i)
        names[i] = OpenGLRecorder::Active().NextBufferName();
}

} // namespace

OpenGLRecorder::OpenGLRecorder() : previous(ActiveRecorder())
{
    ActiveRecorder() = this;
#define VARO_OPENGL_FILL_RECORDING_ENTRY(Result, Name, Parameters, Arguments) dispatch.Name = &Record##Name;
    VARO_OPENGL_ENTRY_POINTS(VARO_OPENGL_FILL_RECORDING_ENTRY)
#undef VARO_OPENGL_FILL_RECORDING_ENTRY
    dispatch.GetString = &AnswerGetString;
    dispatch.GetIntegerv = &AnswerGetIntegerv;
    dispatch.GetFloatv = &AnswerGetFloatv;
    dispatch.GetError = &AnswerGetError;
    dispatch.GenBuffers = &AnswerGenBuffers;
}

OpenGLRecorder::~OpenGLRecorder()
{
    ActiveRecorder() = previous;
}

OpenGLRecorder& OpenGLRecorder::Active()
{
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
    for (const std::string& call : calls)
        names.push_back(call.substr(0, call.find('(')));
    return names;
}

bool OpenGLRecorder::Contains(const std::string& call) const
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::size_t OpenGLRecorder::CountCalls(const std::string& callName) const
{
    const std::vector<std::string> names = GetCallNames();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), callName));
}

std::string OpenGLRecorder::Address(const void* pointer)
{
    return "@" + std::to_string(reinterpret_cast<std::uintptr_t>(pointer));
}

std::string OpenGLRecorder::FormatFloat(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void OpenGLRecorder::Record(std::string call)
{
    const std::string name = call.substr(0, call.find('('));
    calls.push_back(std::move(call));
    if (std::find(failingCalls.begin(), failingCalls.end(), name) != failingCalls.end())
        throw std::runtime_error("recorded OpenGL failure in " + name);
}

const GLubyte* OpenGLRecorder::AnswerString(GLenum name) const
{
    const auto found = strings.find(name);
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
