/*
 * Holds the waterfall's GLSL ES 3.00 sources as raw strings. Each vertex program is the shared
 * prelude followed by one of three main functions, chosen by WaterfallProgram. The prelude
 * declares the uniform and row-order blocks and the history texture, read as a ring of rows. Its
 * helpers turn a band and a grid row into a height, a colour and a clip position. The vertex
 * shaders build all geometry from gl_VertexID and gl_InstanceID and write v_color and v_alpha,
 * which the one fragment shader encodes to sRGB and premultiplies.
 */
#include "ostrel-ui/waterfall/waterfall_shaders.hpp"

namespace ostrel {
namespace {

// The uniform block mirrors WaterfallUniforms (std140, 224 bytes). The row
// order is 48 u32 packed four to a uvec4 (GLES 3.0 has no storage buffers).
// Sampler precision must be given: lowp is the default in vertex shaders.
constexpr std::string_view kPrelude = R"(#version 300 es
precision highp float;
precision highp int;

layout(std140) uniform Uniforms {
    mat4 mvp;
    vec4 params;  // bands, rows, head, highlighted band or -1
    vec4 fog;     // linear fog colour, height scale
    vec4 accent;  // linear accent colour, 1
    vec4 ramp[7]; // linear colour, stop position
} u;

layout(std140) uniform RowOrder {
    uvec4 row_order[12];
};

uniform highp sampler2D history;

out vec3 v_color;
out float v_alpha;

const float kExtent = 1.7;

int order_at(int i) {
    return int(row_order[i >> 2][i & 3]);
}

// The ring row of a grid row (an age): head - 1 - grid_row wrapped into
// 0 .. rows - 1 by floored division, since % of a negative number is
// undefined in this language.
int ring_row(int grid_row) {
    int depth = int(u.params.y);
    int r = int(u.params.z) - 1 - grid_row;
    return r - depth * int(floor(float(r) / float(depth)));
}

float height_at(int band, int grid_row) {
    return texelFetch(history, ivec2(band, ring_row(grid_row)), 0).r;
}

vec3 ramp(float t) {
    vec3 c = u.ramp[0].rgb;
    for (int i = 0; i < 6; ++i) {
        vec4 a = u.ramp[i];
        vec4 b = u.ramp[i + 1];
        if (a.a <= t && t <= b.a) c = mix(a.rgb, b.rgb, (t - a.a) / max(b.a - a.a, 1e-5));
    }
    if (t >= u.ramp[6].a) c = u.ramp[6].rgb;
    return c;
}

vec4 project(float fx, float y, float fz) {
    return u.mvp * vec4((fx - 0.5) * kExtent, y, (fz - 0.5) * kExtent, 1.0);
}

// The camera's depth runs 0 .. w; GL clips at -w .. w.
vec4 to_gl_depth(vec4 p) {
    return vec4(p.xy, 2.0 * p.z - p.w, p.w);
}

vec4 shade(int band, int grid_row) {
    int bands = int(u.params.x);
    int depth = int(u.params.y);
    float h = height_at(band, grid_row);
    float fx = float(band) / float(bands - 1);
    float fz = float(grid_row) / float(depth - 1);
    vec3 col = ramp(fz);
    if (int(u.params.w) == band) col = mix(col, u.accent.rgb, 0.65);
    v_color = mix(col, u.fog.rgb, fz * 0.55);
    v_alpha = 1.0;
    return project(fx, h * u.fog.a, fz);
}

// (band or row offset, row offset or top) of the six corners of a quad.
const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1),
                                   ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
)";

// Each instance draws one row strip. The instance index picks a grid row d through the row order,
// and each block of six vertices is one quad spanning bands quad and quad + 1 and rows d and d +
// 1. Example: vertex 14 is quad 2, corner 2, so it lands on band 3 at row d + 1.
constexpr std::string_view kFill = R"(
void main() {
    int d = order_at(gl_InstanceID);
    int quad = gl_VertexID / 6;
    ivec2 c = kCorners[gl_VertexID - quad * 6];
    gl_Position = to_gl_depth(shade(quad + c.x, d + c.y));
}
)";

// The line is lifted toward the camera a little.
constexpr std::string_view kLine = R"(
void main() {
    int d = order_at(gl_InstanceID);
    int band = gl_VertexID / 2 + (gl_VertexID & 1);
    vec4 p = shade(band, d);
    p.z -= 0.0005 * p.w;
    gl_Position = to_gl_depth(p);
}
)";

// A translucent curtain under the highlighted band's profile.
constexpr std::string_view kWall = R"(
void main() {
    int bands = int(u.params.x);
    int depth = int(u.params.y);
    int band = int(u.params.w);
    int seg = gl_VertexID / 6;
    ivec2 c = kCorners[gl_VertexID - seg * 6];
    int row = seg + c.x;
    float fx = float(band) / float(bands - 1);
    float fz = float(row) / float(depth - 1);
    bool top = c.y == 1;
    float y = top ? height_at(band, row) * u.fog.a + 0.015 : 0.0;
    v_color = u.accent.rgb;
    v_alpha = top ? 0.60 : 0.14;
    gl_Position = to_gl_depth(project(fx, y, fz));
}
)";

// The window's framebuffer is not sRGB: the linear colour is encoded here,
// before it is premultiplied by alpha.
constexpr std::string_view kFragment = R"(#version 300 es
precision highp float;

in vec3 v_color;
in float v_alpha;
out vec4 o_color;

vec3 encode_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(low, high, step(vec3(0.0031308), c));
}

void main() {
    o_color = vec4(encode_srgb(v_color) * v_alpha, v_alpha);
}
)";

// Chooses the main function that is appended to the prelude; the return after the switch covers a
// value outside the three enumerators.
std::string_view entry(WaterfallProgram program) {
    switch (program) {
        case WaterfallProgram::Fill:
            return kFill;
        case WaterfallProgram::Line:
            return kLine;
        case WaterfallProgram::Wall:
            return kWall;
    }
    return kFill;
}

}  // namespace

// The prelude holds the #version line, which must open the shader, so the entry is appended after
// it to give one complete vertex shader.
std::string waterfall_vertex_source(WaterfallProgram program) {
    std::string s(kPrelude);
    s += entry(program);
    return s;
}

// The fragment shader carries its own #version and declarations and is the same for all three
// programs, so it is returned as a view of the constant.
std::string_view waterfall_fragment_source() { return kFragment; }

}  // namespace ostrel
