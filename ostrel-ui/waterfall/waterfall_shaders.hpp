#pragma once
// The waterfall's GLSL ES 3.00 sources: three vertex shaders (filled strips,
// row lines, the projector wall) sharing one prelude, and one fragment
// shader. All geometry comes from the vertex and instance indices.
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

enum class WaterfallProgram : std::uint8_t { Fill, Line, Wall };

// Uniform block bindings and the texture unit the vertex shaders read.
inline constexpr std::uint32_t kWaterfallUniformsBinding = 0;  // block "Uniforms"
inline constexpr std::uint32_t kWaterfallOrderBinding = 1;     // block "RowOrder"
inline constexpr std::uint32_t kWaterfallHistoryUnit = 0;      // sampler "history"

// Vertices per instance of the fill and line programs, and per wall
// segment.
inline constexpr std::int32_t kWaterfallFillVertices = 378;  // 63 quads, two triangles each
inline constexpr std::int32_t kWaterfallLineVertices = 126;  // 63 segments
inline constexpr std::int32_t kWaterfallWallVertices = 6;

std::string waterfall_vertex_source(WaterfallProgram program);
std::string_view waterfall_fragment_source();

}  // namespace ostrel
