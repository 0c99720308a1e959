/*
 * Defines the process-wide standalone flag, false until set.
 */
#include "ostrel-plugin/standalone_mode.hpp"

namespace ostrel {

bool standalone_mode = false;

}  // namespace ostrel
