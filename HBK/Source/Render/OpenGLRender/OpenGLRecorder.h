#pragma once

#include "Render/OpenGLRender/OpenGLDispatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace VARO {

// An OpenGL dispatch table that draws nothing: every call is written down as
// text such as "glViewport(10, 530, 100, 50)", so that tests see which calls a
// piece of code makes without a GPU. Queries answer what the test set; a call
// named by FailOn throws, as a failing driver would. Only one recorder is
// active at a time: the one made last and not yet destroyed.
class OpenGLRecorder
{
public:
    OpenGLRecorder();
    ~OpenGLRecorder();
    OpenGLRecorder(const OpenGLRecorder&) = delete;
    OpenGLRecorder& operator=(const OpenGLRecorder&) = delete;

    const OpenGLDispatch& GetDispatch() const { return dispatch; }

    // Answers of glGetString and glGetIntegerv; unknown names answer null and 0.
    void SetString(GLenum name, const std::string& text);
    void SetInteger(GLenum name, GLint value);
    // glGetError answers the queued errors in turn, then GL_NO_ERROR.
    void QueueError(GLenum error);
    // Every later call of the named entry point ("glDrawElements") throws.
    void FailOn(const std::string& callName);
    // What glCheckFramebufferStatus answers (complete unless set).
    void SetFramebufferStatus(GLenum status) { framebufferStatus = status; }
    // What glGetQueryObjectuiv answers for the availability and the result of
    // a query (available, 0 samples unless set); a slow driver answers "not yet"
    // to the first pollsUnanswered polls of the availability.
    void SetQueryAnswer(GLuint available, GLuint result, GLuint pollsUnanswered = 0)
    {
        queryAvailable = available;
        queryResult = result;
        queryPollsUnanswered = pollsUnanswered;
    }
    // Runs on every poll of a query's availability, so a test can let time pass.
    void SetQueryPollHook(std::function<void()> hook) { queryPollHook = std::move(hook); }
    // What glGetUniformLocation (and its ARB form) and glGetAttribLocation
    // answer for a name; -1 unless set.
    void SetUniformLocation(const std::string& name, GLint location) { uniformLocations[name] = location; }
    void SetAttribLocation(const std::string& name, GLint location) { attribLocations[name] = location; }
    // The text the info-log queries of shaders and programs answer.
    void SetInfoLog(const std::string& text) { infoLog = text; }
    // What glBufferSubData copied: the offset and the bytes, in call order.
    struct BufferUpload
    {
        GLintptr offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<BufferUpload>& GetBufferUploads() const { return bufferUploads; }
    // The source texts handed to glShaderSource and glShaderSourceARB, in call order.
    const std::vector<std::string>& GetShaderSources() const { return shaderSources; }
    // Whatever the pixel uploads read, copied (so reading past a buffer shows
    // under the address sanitizer), in call order.
    const std::vector<std::vector<std::uint8_t>>& GetUploads() const { return uploads; }

    const std::vector<std::string>& GetCalls() const { return calls; }
    std::vector<std::string> GetCallNames() const;
    bool Contains(const std::string& call) const;
    std::size_t CountCalls(const std::string& callName) const;
    void ClearCalls() { calls.clear(); }

    // The text a call with these arguments is recorded as.
    template <class... Arguments>
    static std::string Call(const char* name, Arguments... arguments)
    {
        std::string text(name);
        text += '(';
        [[maybe_unused]] bool first = true;
        (AppendArgument(text, arguments, first), ...);
        text += ')';
        return text;
    }
    // How a pointer argument is written.
    static std::string Address(const void* pointer);

    // Used by the recording entry points.
    static OpenGLRecorder& Active();
    void Record(std::string call);
    const GLubyte* AnswerString(GLenum name) const;
    GLint AnswerInteger(GLenum name) const;
    GLenum NextError();
    GLuint NextBufferName() { return ++lastBufferName; }
    GLuint NextTextureName() { return ++lastTextureName; }
    GLenum GetFramebufferStatus() const { return framebufferStatus; }
    GLuint AnswerQueryAvailable();
    GLuint GetQueryResult() const { return queryResult; }
    void SetUnpack(GLenum name, GLint value) { unpack[name] = value; }
    GLint GetUnpack(GLenum name) const;
    void AddUpload(std::vector<std::uint8_t> bytes) { uploads.push_back(std::move(bytes)); }
    GLint AnswerUniformLocation(const std::string& name) const;
    GLint AnswerAttribLocation(const std::string& name) const;
    const std::string& GetInfoLog() const { return infoLog; }
    void AddShaderSource(std::string text) { shaderSources.push_back(std::move(text)); }
    void AddBufferUpload(BufferUpload upload) { bufferUploads.push_back(std::move(upload)); }

private:
    template <class T>
    static void AppendArgument(std::string& text, T value, bool& first)
    {
        if (!first)
            text += ", ";
        first = false;
        if constexpr (std::is_pointer_v<T>)
            text += Address(value);
        else if constexpr (std::is_floating_point_v<T>)
            text += FormatFloat(static_cast<double>(value));
        else
            text += std::to_string(static_cast<long long>(value));
    }
    static std::string FormatFloat(double value);

    OpenGLDispatch dispatch;
    OpenGLRecorder* previous = nullptr;
    std::vector<std::string> calls;
    std::map<GLenum, std::string> strings;
    std::map<GLenum, GLint> integers;
    std::vector<GLenum> errors;
    std::vector<std::string> failingCalls;
    GLuint lastBufferName = 0;
    GLuint lastTextureName = 0;
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE_EXT;
    GLuint queryAvailable = 1;
    GLuint queryResult = 0;
    GLuint queryPollsUnanswered = 0;
    std::function<void()> queryPollHook;
    std::map<GLenum, GLint> unpack;
    std::vector<std::vector<std::uint8_t>> uploads;
    std::map<std::string, GLint> uniformLocations;
    std::map<std::string, GLint> attribLocations;
    std::string infoLog;
    std::vector<std::string> shaderSources;
    std::vector<BufferUpload> bufferUploads;
};

} // namespace VARO
