#pragma once
// Reading and writing the plain values that records are made of. Each reader
// takes only the JSON type its field allows: integers must fit their width
// and be written without fraction or exponent, null only for optionals.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "ostrel-core/json_tree.hpp"
#include "ostrel-core/json_writer.hpp"

namespace ostrel {

using JsonRead = Result<Unit, JsonError>;

JsonError json_error_at(JsonRef v, std::string message);

JsonRead read_json(JsonRef v, bool& out);
JsonRead read_json(JsonRef v, std::uint8_t& out);
JsonRead read_json(JsonRef v, std::uint16_t& out);
JsonRead read_json(JsonRef v, std::uint32_t& out);
JsonRead read_json(JsonRef v, std::uint64_t& out);
// Any JSON number, rounded to the nearest 32-bit float.
JsonRead read_json(JsonRef v, float& out);
JsonRead read_json(JsonRef v, std::string& out);

inline void write_json(JsonWriter& w, bool v) { w.boolean(v); }
inline void write_json(JsonWriter& w, std::uint8_t v) { w.unsigned_integer(v); }
inline void write_json(JsonWriter& w, std::uint16_t v) { w.unsigned_integer(v); }
inline void write_json(JsonWriter& w, std::uint32_t v) { w.unsigned_integer(v); }
inline void write_json(JsonWriter& w, std::uint64_t v) { w.unsigned_integer(v); }
inline void write_json(JsonWriter& w, float v) { w.float32(v); }
inline void write_json(JsonWriter& w, const std::string& v) { w.string(v); }

// Null means absent.
template <class T>
JsonRead read_json(JsonRef v, std::optional<T>& out) {
    if (v.kind() == JsonKind::Null) {
        out.reset();
        return Unit{};
    }
    T value{};
    if (auto r = read_json(v, value); !r) return r;
    out = std::move(value);
    return Unit{};
}

template <class T>
void write_json(JsonWriter& w, const std::optional<T>& v) {
    if (v) {
        write_json(w, *v);
    } else {
        w.null();
    }
}

JsonError json_wrong_length(JsonRef v, std::size_t expected);

// A JSON array of exactly N values.
template <class T, std::size_t N>
JsonRead read_json(JsonRef v, std::array<T, N>& out) {
    if (v.kind() != JsonKind::Array) return Err{json_type_error(v, "a tuple")};
    if (v.node().size != N) return Err{json_wrong_length(v, N)};
    std::array<T, N> items{};
    std::size_t i = 0;
    for (JsonRef e = v.first_child(); e; e = e.next(), ++i) {
        if (auto r = read_json(e, items[i]); !r) return r;
    }
    out = items;
    return Unit{};
}

template <class T, std::size_t N>
void write_json(JsonWriter& w, const std::array<T, N>& items) {
    w.begin_array();
    for (const T& item : items) write_json(w, item);
    w.end_array();
}

// A JSON array of values of one type; replaces the whole list.
template <class T>
JsonRead read_json(JsonRef v, std::vector<T>& out) {
    if (v.kind() != JsonKind::Array) return Err{json_type_error(v, "a sequence")};
    std::vector<T> items;
    items.reserve(v.node().size);
    for (JsonRef e = v.first_child(); e; e = e.next()) {
        T item{};
        if (auto r = read_json(e, item); !r) return r;
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return Unit{};
}

template <class T>
void write_json(JsonWriter& w, const std::vector<T>& items) {
    w.begin_array();
    for (const T& item : items) write_json(w, item);
    w.end_array();
}

// A whole text holding one value of T, read into `out`.
template <class T>
JsonRead read_json_text(std::string_view text, T& out) {
    auto doc = parse_json(text);
    if (!doc) return Err{doc.error()};
    return read_json(doc.value().root(), out);
}

template <class T>
std::string write_json_text(const T& value, JsonStyle style) {
    JsonWriter w(style);
    write_json(w, value);
    return w.take();
}

}  // namespace ostrel
