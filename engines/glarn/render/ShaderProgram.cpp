/*
 * Turns shader sources into a linked program, or throws with the driver's log after deleting what
 * it had created. Shaders live only as long as the call; the program is what the caller gets.
 */
#include <GL/glew.h>

#include "engines/glarn/render/ShaderProgram.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kesp::glarn {

namespace {

// The info log of a shader or a program, read with the matching pair of GL calls.
template <typename Parameter, typename Log>
std::string InfoLog(GLuint object, Parameter parameter, Log readLog)
{
    GLint length = 0;
    // The length counts the terminating zero and is 0 when there is no log.
    parameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        readLog(object, length, nullptr, log.data());
    // Strips that zero and the trailing line breaks, so the log ends an exception message neatly.
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

} // namespace

unsigned int LinkProgram(const char* what, std::initializer_list<std::pair<unsigned int, const char*>> stages)
{
    std::vector<GLuint> shaders;
    const auto release = [&shaders] {
        for (GLuint shader : shaders)
            glDeleteShader(shader);
        shaders.clear();
    };
    for (const auto& [type, source] : stages) {
        const GLuint shader = glCreateShader(type);
        // Listed before compiling, so that `release` deletes a shader that fails too.
        shaders.push_back(shader);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // The log belongs to the shader and has to be read before `release` deletes it.
            const std::string log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
            release();
            throw std::runtime_error(std::string(what) + " shader does not compile: " + log);
        }
    }
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    glLinkProgram(program);
    // A linked program keeps what it needs; the shaders go once detached.
    for (GLuint shader : shaders)
        glDetachShader(program, shader);
    // Runs before the link test, so a failed link has only the program left to delete.
    release();
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        throw std::runtime_error(std::string(what) + " shader does not link: " + log);
    }
    return program;
}

} // namespace kesp::glarn
