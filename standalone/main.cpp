#include "standalone/standalone_main.hpp"
#include "window-bridge/standalone_window.hpp"

int main(int argc, char** argv) {
    return ostrel::standalone_main(argc, argv, ostrel::standalone_window_loop);
}
