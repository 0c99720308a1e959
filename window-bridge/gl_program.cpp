/*
 * Builds GLES shader programs and finds the debug label function. compile makes one shader stage
 * and turns a failed compile into an error holding up to 1023 bytes of the driver's log.
 * gl_program_new compiles both stages, declares any transform feedback outputs, then links. Once
 * linked, it deletes both shader objects, so only the program keeps them alive.
 */
#include "window-bridge/gl_program.hpp"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstring>

namespace ostrel {
namespace {

Result<GLuint, std::string> compile(GLenum kind, std::string_view source) {
    const GLuint s = glCreateShader(kind);
    const char* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    // Passing the length means the source need not be zero-terminated, which a string_view does
    // not promise.
    glShaderSource(s, 1, &text, &length);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    return Err{std::string("shader compile failed: ") + log};
}

}  // namespace

Result<GlName, std::string> gl_program_new(std::string_view vertex, std::string_view fragment,
                                           std::span<const char* const> captured) {
    auto vs = compile(GL_VERTEX_SHADER, vertex);
    if (!vs) return Err{std::move(vs).error()};
    auto fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        // The vertex stage already exists here and has no program to hold it, so it is deleted by
        // hand.
        glDeleteShader(vs.value());
        return Err{std::move(fs).error()};
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs.value());
    glAttachShader(p, fs.value());
    if (!captured.empty()) {
        // Varyings take effect only at link time, so they must be declared before glLinkProgram.
        glTransformFeedbackVaryings(p, static_cast<GLsizei>(captured.size()), captured.data(),
                                    GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(p);
    // Deleting a shader that is still attached only flags it, and GL frees it together with the
    // program.
    glDeleteShader(vs.value());
    glDeleteShader(fs.value());
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) return p;
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    return Err{std::string("shader link failed: ") + log};
}

ObjectLabelFn gl_object_label_fn() {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_KHR_debug")) return nullptr;
    return reinterpret_cast<ObjectLabelFn>(eglGetProcAddress("glObjectLabelKHR"));
}

}  // namespace ostrel
