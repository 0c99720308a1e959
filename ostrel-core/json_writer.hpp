#pragma once
// The one JSON writer of the settings and target files. The pretty form puts
// every member and element on its own line with a two-space indent and no
// final line break; the compact form has no whitespace at all.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

enum class JsonStyle : std::uint8_t { Pretty, Compact };

class JsonWriter {
  public:
    explicit JsonWriter(JsonStyle style) : style_(style) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The next value is the member with this name.
    void key(std::string_view name);

    void null();
    void boolean(bool b);
    void unsigned_integer(std::uint64_t v);
    void signed_integer(std::int64_t v);
    // Shortest text that reads back as the same 32-bit value; null when not
    // finite.
    void float32(float v);
    void string(std::string_view s);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

  private:
    void before_value();
    void open(char c);
    void close(char c);
    void new_line();

    JsonStyle style_;
    std::string out_;
    std::vector<bool> has_items_;  // one per open container
    bool after_key_ = false;
};

// A 32-bit float as the settings files write it: "1.0", "0.5", "2.4", "1e+20".
std::string format_float32(float v);
// A JSON string literal with the settings files' escape table.
void append_json_string(std::string& out, std::string_view s);

}  // namespace ostrel
