/* Does nothing: linked against the libraries ostrel-app loads, its run from
   exec to exit is the dynamic loader's floor that bench_window sets the
   program's start-up beside. */
int main(void) { return 0; }
