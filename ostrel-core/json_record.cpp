/*
 * Builds the errors met while reading a record (a missing key, a repeated key, an array longer
 * than expected), each placed at its JSON node through json_error_at.
 */
#include "ostrel-core/json_record.hpp"

#include <fmt/format.h>

namespace ostrel {

JsonError json_missing_field(JsonRef record, std::string_view key) {
    return json_error_at(record, fmt::format("missing field `{}`", key));
}

JsonError json_duplicate_field(JsonRef member) {
    return json_error_at(member, fmt::format("duplicate field `{}`", member.key()));
}

JsonError json_too_many_elements(JsonRef element, std::string_view record, std::size_t count) {
    return json_error_at(
        element, fmt::format("invalid length, expected {} with {} elements", record, count));
}

}  // namespace ostrel
