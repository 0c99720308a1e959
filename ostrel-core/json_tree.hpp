#pragma once
// A parsed JSON document as a flat tree that keeps what the record readers
// need and a general-purpose DOM drops: key order, repeated keys, whether a
// number was written as an integer, and where each value stands.
//
// Nodes live in one vector and point at each other by index, so neither
// building nor destroying a deeply nested document recurses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace ostrel {

enum class JsonKind : std::uint8_t {
    Null,
    Bool,
    Unsigned,  // an integer literal >= 0 that fits 64 bits
    Signed,    // a negative integer literal that fits 64 bits
    Float,     // any other number: a fraction, an exponent or too large
    String,
    Array,
    Object,
};

struct JsonError {
    std::string message;
    std::size_t line = 0;  // 1-based; 0 when the error has no position
    std::size_t column = 0;
};

// "<message> at line L column C", or the message alone without a position.
std::string json_error_text(const JsonError& e);

inline constexpr std::uint32_t kJsonNoNode = UINT32_MAX;

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0.0;
    std::string text;  // the string's value; for Float the literal as written
    std::string key;   // the member's name when the parent is an object
    std::size_t line = 0;
    std::size_t column = 0;
    std::uint32_t size = 0;  // number of children of an array or object
    std::uint32_t first_child = kJsonNoNode;
    std::uint32_t next_sibling = kJsonNoNode;
};

// A view of one node; valid while its document lives.
class JsonRef {
  public:
    JsonRef(const std::vector<JsonNode>* nodes, std::uint32_t index)
        : nodes_(nodes), index_(index) {}

    explicit operator bool() const { return index_ != kJsonNoNode; }
    const JsonNode& node() const { return (*nodes_)[index_]; }
    JsonKind kind() const { return node().kind; }
    const std::string& key() const { return node().key; }
    JsonRef first_child() const { return {nodes_, node().first_child}; }
    JsonRef next() const { return {nodes_, node().next_sibling}; }

  private:
    const std::vector<JsonNode>* nodes_;
    std::uint32_t index_;
};

struct JsonDoc {
    std::vector<JsonNode> nodes;  // nodes[0] is the root
    JsonRef root() const { return {&nodes, 0}; }
};

// Exactly one JSON value, with only spaces, tabs, carriage returns and line
// feeds around it. A UTF-8 byte-order mark is refused.
Result<JsonDoc, JsonError> parse_json(std::string_view text);

// The error for a value of the wrong type, positioned at that value.
JsonError json_type_error(JsonRef v, std::string_view expected);

// Short description of a value's type for error messages ("a string").
std::string_view json_kind_name(JsonKind k);

}  // namespace ostrel
