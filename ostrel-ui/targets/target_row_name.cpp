/*
 * Cuts the 40-character menu form of a name further, to fit the width a row has left.
 */
#include "ostrel-ui/targets/target_row_name.hpp"

#include "ostrel-ui/look/cut_text.hpp"
#include "ostrel-ui/targets/target_menu_name.hpp"

namespace ostrel {

std::string target_row_name(std::string_view name, float width) {
    return cut_to_width(target_menu_name(name), width);
}

}  // namespace ostrel
