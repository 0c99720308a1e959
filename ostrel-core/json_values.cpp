/*
 * Implements the plain-value readers: each checks the node's kind, reports a mismatch positioned
 * at the value through json_type_error or json_error_at, and otherwise stores into out.
 * read_unsigned serves all four unsigned widths with one range check, and the float reader rounds
 * a Float literal from its text through float_from_literal.
 */
#include "ostrel-core/json_values.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace ostrel {

namespace {

// out is written only on success, so on any error it keeps its old value. Example: 300 read as u8
// exceeds 255 and fails with "invalid value: integer `300`, expected u8".
template <class U>
JsonRead read_unsigned(JsonRef v, U& out, std::string_view type_name) {
    const JsonNode& n = v.node();
    switch (n.kind) {
        case JsonKind::Unsigned:
            if (n.unsigned_value > std::numeric_limits<U>::max()) {
                return Err{json_error_at(v, fmt::format("invalid value: integer `{}`, expected {}",
                                                        n.unsigned_value, type_name))};
            }
            out = static_cast<U>(n.unsigned_value);
            return Unit{};
        // Signed nodes are always negative, so no unsigned width can hold them.
        case JsonKind::Signed:
            return Err{json_error_at(v, fmt::format("invalid value: integer `{}`, expected {}",
                                                    n.signed_value, type_name))};
        // A Float is refused even when whole, so 1.0 or 1e2 read as u32 fails.
        case JsonKind::Float:
            return Err{json_error_at(
                v,
                fmt::format("invalid type: floating point `{}`, expected {}", n.text, type_name))};
        default:
            return Err{json_type_error(v, type_name)};
    }
}

// The literal itself is rounded to 32 bits, not its 64-bit reading, so that
// a written float always reads back as the same value.
float float_from_literal(const JsonNode& n) {
    float f = 0.0f;
    const char* first = n.text.data();
    const char* last = first + n.text.size();
    // Parsing the text straight to float rounds once; going through the double rounds twice and
    // can land on a neighbouring float.
    auto [ptr, ec] = std::from_chars(first, last, f);
    // ptr == last requires the whole literal to be consumed.
    if (ec == std::errc() && ptr == last) return f;
    // Beyond the float range (the parser has refused non-finite doubles).
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // Literals too large for float become an infinity of their sign; a tiny one such as 1e-50
    // falls to the cast and rounds to zero.
    if (n.float_value > kFloatMax) return std::numeric_limits<float>::infinity();
    if (n.float_value < -kFloatMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(n.float_value);
}

}  // namespace

JsonError json_error_at(JsonRef v, std::string message) {
    return JsonError{std::move(message), v.node().line, v.node().column};
}

JsonRead read_json(JsonRef v, bool& out) {
    if (v.kind() != JsonKind::Bool) return Err{json_type_error(v, "a boolean")};
    out = v.node().boolean;
    return Unit{};
}

JsonRead read_json(JsonRef v, std::uint8_t& out) { return read_unsigned(v, out, "u8"); }
JsonRead read_json(JsonRef v, std::uint16_t& out) { return read_unsigned(v, out, "u16"); }
JsonRead read_json(JsonRef v, std::uint32_t& out) { return read_unsigned(v, out, "u32"); }
JsonRead read_json(JsonRef v, std::uint64_t& out) { return read_unsigned(v, out, "u64"); }

JsonRead read_json(JsonRef v, float& out) {
    const JsonNode& n = v.node();
    switch (n.kind) {
        case JsonKind::Unsigned:
            // Integers round to the nearest float: 16777217 reads as 16777216.
            out = static_cast<float>(n.unsigned_value);
            return Unit{};
        case JsonKind::Signed:
            out = static_cast<float>(n.signed_value);
            return Unit{};
        case JsonKind::Float:
            out = float_from_literal(n);
            return Unit{};
        default:
            return Err{json_type_error(v, "f32")};
    }
}

JsonRead read_json(JsonRef v, std::string& out) {
    if (v.kind() != JsonKind::String) return Err{json_type_error(v, "a string")};
    out = v.node().text;
    return Unit{};
}

JsonError json_wrong_length(JsonRef v, std::size_t expected) {
    // Example: a two-element array for a three-element tuple gives "invalid length 2, expected 3
    // elements".
    return json_error_at(
        v, fmt::format("invalid length {}, expected {} elements", v.node().size, expected));
}

}  // namespace ostrel
