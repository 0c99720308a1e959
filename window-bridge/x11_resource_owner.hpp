#pragma once
// Whose an X resource id is: the server gives each connection a range of
// ids of its own, and the ids of the windows, pixmaps and graphics contexts
// a client makes lie in it.
struct _XDisplay;  // Xlib's Display

namespace ostrel {

// Whether `id` lies in the range of the connection `display`: a resource
// this process made on it, or could have.
bool x11_resource_of(::_XDisplay* display, unsigned long id);

}  // namespace ostrel
