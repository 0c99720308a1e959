/*
 * Builds the GL program that copies rectangles of a canvas texture onto the framebuffer bound for
 * drawing, in one draw call. surface_copy_new compiles the two shaders, looks up their uniforms
 * and sets up a vertex array whose attribute 0 reads float pairs from one buffer.
 * surface_copy_draw refills that buffer with two triangles per non-empty rectangle and draws them
 * all at once. surface_copy_free deletes the GL objects. All three need the same current context.
 */
#include "window-bridge/surface_copy.hpp"

#define EGL_NO_X11
#include <GLES3/gl3.h>

namespace ostrel {
namespace {

// Maps a pixel position to clip space: x 0 gives -1 and x equal to the width gives 1, so with
// width 800 the point x 400 lands at 0.
constexpr const char* kVertexShader = R"(#version 300 es
uniform vec2 u_size;
layout(location = 0) in vec2 a_pos;
void main() {
    gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Integer fetches at the fragment's own pixel: no filtering, no rounding.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform highp sampler2D u_canvas;
out vec4 o_color;
void main() {
    o_color = texelFetch(u_canvas, ivec2(gl_FragCoord.xy), 0);
}
)";

// The rectangle's two triangles in GL's pixel coordinates, origin bottom left.
void add_quad(std::vector<float>& v, const PixelRect& r, std::uint32_t height) {
    const float x0 = float(r.x), x1 = float(r.x + r.width);
    // Flips y, since the rectangles have their origin at the top left: with height 600, a
    // rectangle at y 10 that is 20 tall gives y0 570 and y1 590.
    const float y0 = float(std::int64_t{height} - (r.y + r.height)), y1 = y0 + float(r.height);
    // Twelve floats, six vertices: (x0,y0)(x1,y0)(x1,y1) and (x0,y0)(x1,y1)(x0,y1).
    v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
}

}  // namespace

Result<SurfaceCopy, std::string> surface_copy_new() {
    auto program = gl_program_new(kVertexShader, kFragmentShader);
    if (!program) return Err{"the surface copy: " + program.error()};
    SurfaceCopy c;
    c.program = program.value();
    c.u_canvas = glGetUniformLocation(c.program, "u_canvas");
    c.u_size = glGetUniformLocation(c.program, "u_size");
    glGenVertexArrays(1, &c.vao);
    glGenBuffers(1, &c.vbo);
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glEnableVertexAttribArray(0);
    // Records into the vertex array that attribute 0 reads two floats per vertex, 8 bytes apart,
    // from offset 0 of the buffer bound just above.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // Unbinding keeps later vertex setup from changing this array's state.
    glBindVertexArray(0);
    return c;
}

void surface_copy_free(SurfaceCopy& c) {
    if (c.program) glDeleteProgram(c.program);
    if (c.vbo) glDeleteBuffers(1, &c.vbo);
    if (c.vao) glDeleteVertexArrays(1, &c.vao);
    // Zeroing the handles makes a second free a no-op.
    c = {};
}

void surface_copy_draw(SurfaceCopy& c, GlName canvas, std::uint32_t width, std::uint32_t height,
                       const std::vector<PixelRect>& rects) {
    c.corners.clear();
    for (const PixelRect& r : rects)
        if (r.width > 0 && r.height > 0) add_quad(c.corners, r, height);
    // With nothing to draw, no GL state is touched.
    if (c.corners.empty()) return;
    const GLboolean blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST),
                    dither = glIsEnabled(GL_DITHER);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    // A viewport the size of the canvas makes u_size's mapping land each vertex on its own pixel.
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glUseProgram(c.program);
    glUniform2f(c.u_size, float(width), float(height));
    glUniform1i(c.u_canvas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, canvas);
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.corners.size() * sizeof(float)),
                 c.corners.data(), GL_STREAM_DRAW);
    // Two floats per vertex: three rectangles make 36 floats, which is 18 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(c.corners.size() / 2));
    // Nothing drawn into the canvas next may sample it.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (blend) glEnable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (dither) glEnable(GL_DITHER);
}

}  // namespace ostrel
