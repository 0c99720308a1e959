#pragma once
// What other clients send the program (XSendEvent) that the window library
// would trip over. It takes the atoms in them on trust and asks the X
// server for their names, and a value that names no atom crashed it: in the
// drag-and-drop messages, whose offered types it reads, and in a property
// change, whose property it looks up. Those are dropped as they arrive,
// before it reads them. The program takes no drops, so its window does not
// offer to take them either; and only the X server itself reports a
// property change.
#include <SDL.h>

namespace ostrel {

// Before the program's window is made: it then does not announce drops.
void announce_no_drops();

// With the window made: drops those events on the connection of `window`
// from then on. Once per process.
void drop_untrusted_events(SDL_Window* window);

}  // namespace ostrel
