#pragma once

// What the hand-written GL references share: a hidden window on SDL's offscreen driver
// asking for a 3.3 core context, a vertex-colour program, coloured vertex attributes at
// the device's locations, and an offscreen colour target.
#include <SDL.h>
#include <cstddef>
#include <cstdlib>
#include <epoxy/gl.h>

namespace BenchGL
{
inline SDL_Window* CreateReferenceWindow(const char* title, int width, int height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

inline GLuint CompileShader(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The vertex shader with a pass-through of the diffuse colour, made current.
inline GLuint UseColourProgram(const char* vertexSource)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, CompileShader(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, CompileShader(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                              "in vec4 vDiffuse;\n"
                                                              "out vec4 fragColor;\n"
                                                              "void main() { fragColor = vDiffuse; }\n"));
    glLinkProgram(program);
    glUseProgram(program);
    return program;
}

// A vertex array over a new buffer, bound: three position floats, then a packed ARGB colour
// read as GL's BGRA bytes.
inline void BindColouredVertices(GLsizei stride, size_t colourOffset)
{
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(colourOffset));
}

// A square RGBA8 renderbuffer as the framebuffer, the viewport over it, black to clear.
inline void BindColourTarget(int size)
{
    GLuint framebuffer = 0, colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, size, size);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}
} // namespace BenchGL
