#include "framework/end_process.hpp"
#include "framework/signal_watcher.hpp"
#include "standalone/standalone_main.hpp"
#include "standalone/standard_descriptors.hpp"
#include "window-bridge/standalone_window.hpp"

int main(int argc, char** argv) {
    // Run directly, the program has no launcher to do this first: before the
    // logger or the display open a descriptor.
    ostrel::open_standard_descriptors();
    // Before any thread starts, so that every thread inherits the block.
    ostrel::fw::block_stop_signals();
    ostrel::fw::ignore_broken_pipes();
    ostrel::set_window_environment();
    const int status = ostrel::standalone_main(argc, argv, ostrel::standalone_window_loop);
    // Everything the program writes is written by now.
    ostrel::fw::end_process(status);
}
