/*
 * Produces JSON text by appending to one string. Every value method first calls before_value,
 * which adds the comma and, in pretty style, the line break and indent; has_items_ records for
 * each open container whether anything has been written in it, and after_key_ keeps the value
 * after a key on the key's line. Callers pair each begin with its end and give every object member
 * a key before its value.
 */
#include "ostrel-core/json_writer.hpp"

#include <charconv>
#include <cmath>

namespace ostrel {

std::string format_float32(float v) {
    char buf[64];
    // to_chars without a format writes the shortest text that reads back as the same float,
    // choosing fixed or exponent form.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, end);
    // A whole value keeps a fraction so that it reads as a float again.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

void append_json_string(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void JsonWriter::new_line() {
    if (style_ == JsonStyle::Compact) return;
    out_ += '\n';
    // Two spaces per open container; close calls this after popping, so the closing bracket sits
    // one level out.
    out_.append(2 * has_items_.size(), ' ');
}

void JsonWriter::before_value() {
    // The key already wrote the comma and line break, so its value follows directly.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // A top-level value has no separator.
    if (has_items_.empty()) return;
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
    new_line();
}

void JsonWriter::open(char c) {
    before_value();
    out_ += c;
    has_items_.push_back(false);
}

void JsonWriter::close(char c) {
    bool had_items = has_items_.back();
    has_items_.pop_back();
    // An empty container closes right after opening, giving [] and {}.
    if (had_items) new_line();
    out_ += c;
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name) {
    before_value();
    append_json_string(out_, name);
    out_ += style_ == JsonStyle::Pretty ? ": " : ":";
    after_key_ = true;
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

void JsonWriter::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void JsonWriter::unsigned_integer(std::uint64_t v) {
    before_value();
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
}

void JsonWriter::signed_integer(std::int64_t v) {
    before_value();
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
}

void JsonWriter::float32(float v) {
    // Non-finite values go through null, whose own before_value writes the separator.
    if (!std::isfinite(v)) {
        null();
        return;
    }
    before_value();
    out_ += format_float32(v);
}

void JsonWriter::string(std::string_view s) {
    before_value();
    append_json_string(out_, s);
}

}  // namespace ostrel
