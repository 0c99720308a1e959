/*
 * Converts the editor window size to compact JSON of one required two-element "size" array and
 * back. A private record is mapped by the kFields table, which both read_record and write_record
 * use. Reading yields nothing whenever read_json_text rejects the text.
 */
#include "ostrel-plugin/editor/editor_window_json.hpp"

#include <array>

#include "ostrel-core/json_record.hpp"
#include "ostrel-core/json_values.hpp"

namespace ostrel {
namespace {

struct WindowRecord {
    std::array<std::uint32_t, 2> size{};
};

constexpr JsonField<WindowRecord> kFields[] = {
    json_field<&WindowRecord::size>("size", JsonPresence::Required)};

JsonRead read_json(JsonRef v, WindowRecord& out) {
    return read_record<WindowRecord>(v, out, kFields, "editor state");
}

void write_json(JsonWriter& w, const WindowRecord& r) { write_record<WindowRecord>(w, r, kFields); }

}  // namespace

std::string editor_window_state_to_json(const fw::EditorWindowState& state) {
    const auto [w, h] = state.size();
    return write_json_text(WindowRecord{{w, h}}, JsonStyle::Compact);
}

std::optional<fw::WindowSize> editor_window_state_from_json(std::string_view text) {
    WindowRecord r;
    if (!read_json_text(text, r)) return std::nullopt;
    // Index 0 is the width and 1 the height, in the same order the writer uses.
    return fw::WindowSize{r.size[0], r.size[1]};
}

}  // namespace ostrel
