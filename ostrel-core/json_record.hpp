#pragma once
// A record's JSON form as a table of its fields, in the order they are
// written. Reading: an object whose known keys may stand in any order,
// unknown keys skipped whatever their value, a known key given twice
// refused; or an array of the values in table order, elements missing at
// the end counting as missing keys. Fields not given keep the value the
// record had before reading (its defaults), or fail when required.
#include <cassert>
#include <cstdint>
#include <span>
#include <string_view>

#include "ostrel-core/json_values.hpp"

namespace ostrel {

enum class JsonPresence : std::uint8_t { Optional, Required };

template <class T>
struct JsonField {
    std::string_view key;
    JsonPresence presence;
    JsonRead (*read)(JsonRef, T&);
    void (*write)(JsonWriter&, const T&);
};

template <class M>
struct member_of;
template <class C, class M>
struct member_of<M C::*> {
    using owner = C;
};

// The field `key` stored in the data member `Member`.
template <auto Member>
constexpr auto json_field(std::string_view key, JsonPresence presence = JsonPresence::Optional) {
    using C = typename member_of<decltype(Member)>::owner;
    return JsonField<C>{key, presence,
                        [](JsonRef v, C& c) -> JsonRead { return read_json(v, c.*Member); },
                        [](JsonWriter& w, const C& c) { write_json(w, c.*Member); }};
}

JsonError json_missing_field(JsonRef record, std::string_view key);
JsonError json_duplicate_field(JsonRef member);
JsonError json_too_many_elements(JsonRef element, std::string_view record, std::size_t count);

template <class T>
JsonRead read_record(JsonRef v, T& out, std::span<const JsonField<T>> fields,
                     std::string_view name) {
    assert(fields.size() <= 64);
    std::uint64_t seen = 0;
    auto take = [&](std::size_t i, JsonRef value) -> JsonRead {
        seen |= std::uint64_t{1} << i;
        return fields[i].read(value, out);
    };
    if (v.kind() == JsonKind::Object) {
        for (JsonRef m = v.first_child(); m; m = m.next()) {
            std::size_t i = 0;
            while (i < fields.size() && fields[i].key != m.key()) ++i;
            if (i == fields.size()) continue;
            if (seen & (std::uint64_t{1} << i)) return Err{json_duplicate_field(m)};
            if (auto r = take(i, m); !r) return r;
        }
    } else if (v.kind() == JsonKind::Array) {
        std::size_t i = 0;
        for (JsonRef e = v.first_child(); e; e = e.next(), ++i) {
            if (i == fields.size()) {
                return Err{json_too_many_elements(e, name, fields.size())};
            }
            if (auto r = take(i, e); !r) return r;
        }
    } else {
        return Err{json_type_error(v, name)};
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].presence == JsonPresence::Required && !(seen & (std::uint64_t{1} << i))) {
            return Err{json_missing_field(v, fields[i].key)};
        }
    }
    return Unit{};
}

template <class T>
void write_record(JsonWriter& w, const T& value, std::span<const JsonField<T>> fields) {
    w.begin_object();
    for (const JsonField<T>& f : fields) {
        w.key(f.key);
        f.write(w, value);
    }
    w.end_object();
}

}  // namespace ostrel
