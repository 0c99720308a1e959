#pragma once
// Standard input, output and error, each open before anything else opens a
// descriptor. A program started with one of them closed (`ostrel 2>&-`, as
// some launchers and service managers start programs) would otherwise give
// that number to the first file or socket it opens, and what it writes to
// standard error would go there: into the X connection, which then hangs.
namespace ostrel {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, and
// leaves an open one as it is. Allocates nothing and makes only
// async-signal-safe calls, so the static launcher can call it first thing.
void open_standard_descriptors();

}  // namespace ostrel
