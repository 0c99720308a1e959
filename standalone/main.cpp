#include "standalone/standalone_main.hpp"

int main(int argc, char** argv) { return ostrel::standalone_main(argc, argv); }
