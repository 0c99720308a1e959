/*
 * Parses JSON text into a flat JsonDoc by driving nlohmann's SAX parser with a TreeBuilder that
 * appends one node per value as the parser reports it. A TrackingIter wraps the input so the
 * builder always knows how far the parser has read; each node records that offset when it is
 * added, and finish turns all offsets into line and column in one pass. parse_json refuses a
 * byte-order mark and NUL bytes before parsing, and parser failures become a JsonError with the
 * library's prefix stripped. json_type_error and json_kind_name build the type-mismatch messages
 * used by the value readers.
 */
#include "ostrel-core/json_tree.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

// A byte iterator that reports how far the parser has read, so each value
// can be given the position where it ends.
struct TrackingIter {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // read_up_to points at the builder's shared position, which every advance of any copy of this
    // iterator updates.
    const char* p = nullptr;
    const char** read_up_to = nullptr;

    reference operator*() const { return *p; }
    // Each increment publishes the new position, so when a SAX callback runs, read_up_to is one
    // past the last byte consumed.
    TrackingIter& operator++() {
        ++p;
        *read_up_to = p;
        return *this;
    }
    TrackingIter operator++(int) {
        TrackingIter old = *this;
        ++*this;
        return old;
    }
    // Only p is compared, because first and last differ only in p.
    bool operator==(const TrackingIter& o) const { return p == o.p; }
};

// One entry per open container: its node and its latest child, so a new child is linked after it
// without walking the sibling list; last_child is kJsonNoNode until the first child arrives.
struct Open {
    std::uint32_t index;
    std::uint32_t last_child;
};

class TreeBuilder {
  public:
    explicit TreeBuilder(const char* begin) : begin_(begin), read_up_to_(begin) {}

    const char** read_up_to() { return &read_up_to_; }

    bool null() { return add(JsonKind::Null); }
    bool boolean(bool b) {
        nodes_[add_index(JsonKind::Bool)].boolean = b;
        return true;
    }
    bool number_integer(std::int64_t v) {
        // Non-negative values go through number_unsigned, so Signed only ever holds negatives and
        // a value such as 5 is Unsigned whichever callback reports it.
        if (v >= 0) return number_unsigned(static_cast<std::uint64_t>(v));
        JsonNode& n = nodes_[add_index(JsonKind::Signed)];
        n.signed_value = v;
        n.float_value = static_cast<double>(v);
        return true;
    }
    bool number_unsigned(std::uint64_t v) {
        JsonNode& n = nodes_[add_index(JsonKind::Unsigned)];
        n.unsigned_value = v;
        n.float_value = static_cast<double>(v);
        return true;
    }
    // The literal is kept so float readers can round the text itself rather than this double.
    bool number_float(double v, const std::string& literal) {
        JsonNode& n = nodes_[add_index(JsonKind::Float)];
        n.float_value = v;
        n.text = literal;
        return true;
    }
    bool string(std::string& s) {
        nodes_[add_index(JsonKind::String)].text = std::move(s);
        return true;
    }
    // Returning false stops the parse.
    bool binary(std::vector<std::uint8_t>&) { return false; }
    bool start_object(std::size_t) { return open(JsonKind::Object); }
    bool start_array(std::size_t) { return open(JsonKind::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // The name waits here until the member's value arrives; add_index moves it onto that node.
    bool key(std::string& k) {
        pending_key_ = std::move(k);
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
        // The offset is taken one before the parser's position, the same rule add_index uses for
        // nodes, and position 0 stays 0.
        error_offset_ = position == 0 ? 0 : position - 1;
        error_message_ = describe(ex.what());
        failed_ = true;
        return false;
    }

    Result<JsonDoc, JsonError> finish(std::string_view text) {
        if (failed_ || nodes_.empty()) {
            auto [line, column] = line_column(text, error_offset_);
            std::string msg = failed_ ? error_message_ : "EOF while parsing a value";
            return Err{JsonError{std::move(msg), line, column}};
        }
        assign_positions(text);
        return JsonDoc{std::move(nodes_)};
    }

  private:
    // nlohmann's texts begin with "[json.exception.parse_error.N] parse error
    // at line L, column C: "; keep only the description after that.
    static std::string describe(std::string_view what) {
        // Each strip happens only when its marker is found, so a message in another form is kept
        // whole.
        if (auto close = what.find("] "); close != std::string_view::npos) {
            what.remove_prefix(close + 2);
        }
        if (what.starts_with("parse error")) {
            if (auto colon = what.find(": "); colon != std::string_view::npos) {
                what.remove_prefix(colon + 2);
            }
        }
        return std::string(what);
    }

    static std::pair<std::size_t, std::size_t> line_column(std::string_view text,
                                                           std::size_t offset) {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return {line, column};
    }

    // Offsets grow with the node index, so one pass over the text serves all.
    void assign_positions(std::string_view text) {
        std::size_t line = 1, column = 1, at = 0;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            for (; at < offsets_[i] && at < text.size(); ++at) {
                if (text[at] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            nodes_[i].line = line;
            nodes_[i].column = column;
        }
    }

    std::uint32_t add_index(JsonKind kind) {
        auto index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
        nodes_.back().kind = kind;
        std::size_t read = static_cast<std::size_t>(read_up_to_ - begin_);
        // The last byte consumed, or 0 when nothing has been read yet.
        offsets_.push_back(read == 0 ? 0 : read - 1);
        if (!stack_.empty()) {
            Open& parent = stack_.back();
            // Only members of an object take the pending key; array elements keep an empty key.
            if (nodes_[parent.index].kind == JsonKind::Object) {
                nodes_.back().key = std::move(pending_key_);
                pending_key_.clear();
            }
            if (parent.last_child == kJsonNoNode) {
                nodes_[parent.index].first_child = index;
            } else {
                nodes_[parent.last_child].next_sibling = index;
            }
            parent.last_child = index;
            // size counts direct children only.
            ++nodes_[parent.index].size;
        }
        return index;
    }
    bool add(JsonKind kind) {
        add_index(kind);
        return true;
    }
    bool open(JsonKind kind) {
        // The container's node is added before it is pushed, so it is linked under the enclosing
        // container rather than under itself.
        stack_.push_back({add_index(kind), kJsonNoNode});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    const char* begin_;
    const char* read_up_to_;
    std::vector<JsonNode> nodes_;
    std::vector<std::size_t> offsets_;
    std::vector<Open> stack_;
    std::string pending_key_;
    bool failed_ = false;
    std::size_t error_offset_ = 0;
    std::string error_message_;
};

}  // namespace

std::string json_error_text(const JsonError& e) {
    if (e.line == 0) return e.message;
    return fmt::format("{} at line {} column {}", e.message, e.line, e.column);
}

Result<JsonDoc, JsonError> parse_json(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return Err{JsonError{"byte-order mark is not allowed", 1, 1}};
    }
    // The parser takes a NUL byte for the end of the input, which would let
    // anything after it pass; no JSON text holds one.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        std::size_t line =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
        std::size_t line_start = text.rfind('\n', nul);
        std::size_t column = line_start == std::string_view::npos ? nul + 1 : nul - line_start;
        return Err{JsonError{"NUL byte is not allowed", line, column}};
    }
    TreeBuilder builder(text.data());
    TrackingIter first{text.data(), builder.read_up_to()};
    TrackingIter last{text.data() + text.size(), builder.read_up_to()};
    // Strict mode makes anything after the one value an error, and comments are not skipped, so
    // "{}x" and a leading "// c" both fail.
    nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true,
                              false);
    return builder.finish(text);
}

std::string_view json_kind_name(JsonKind k) {
    switch (k) {
        case JsonKind::Null:
            return "null";
        case JsonKind::Bool:
            return "a boolean";
        case JsonKind::Unsigned:
            return "an unsigned integer";
        case JsonKind::Signed:
            return "a negative integer";
        case JsonKind::Float:
            return "a floating-point number";
        case JsonKind::String:
            return "a string";
        case JsonKind::Array:
            return "an array";
        case JsonKind::Object:
            return "an object";
    }
    // Reached only when k holds a value outside the enumerators.
    return "a value";
}

// Example: a string where a boolean is expected gives "invalid type: a string, expected a boolean"
// at that string's line and column.
JsonError json_type_error(JsonRef v, std::string_view expected) {
    return JsonError{
        fmt::format("invalid type: {}, expected {}", json_kind_name(v.kind()), expected),
        v.node().line, v.node().column};
}

}  // namespace ostrel
