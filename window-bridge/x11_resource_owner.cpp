// Apart from the rest: Xlib's internal header, the only one that shows a
// connection's id range, defines min and max as macros.
#include "window-bridge/x11_resource_owner.hpp"

#include <X11/Xlibint.h>

namespace ostrel {

bool x11_resource_of(::_XDisplay* display, unsigned long id) {
    return id != 0 && (id & ~display->resource_mask) == display->resource_base;
}

}  // namespace ostrel
