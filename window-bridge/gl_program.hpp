#pragma once
// Shader programs and debug labels for the GLES code of the window renderer
// and of paint callbacks. Every call needs a current context.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ostrel {

// GL names without GL's headers (which bring Xlib's macros along).
using GlName = std::uint32_t;
// glObjectLabel(identifier, name, length, label), from KHR_debug.
using ObjectLabelFn = void (*)(std::uint32_t, GlName, std::int32_t, const char*);

// Compiles both stages and links them; `captured` names the vertex outputs
// recorded by transform feedback, interleaved. The shaders are released
// either way; the error carries the driver's log.
Result<GlName, std::string> gl_program_new(std::string_view vertex, std::string_view fragment,
                                           std::span<const char* const> captured = {});

// The label function, or none without KHR_debug.
ObjectLabelFn gl_object_label_fn();

}  // namespace ostrel
