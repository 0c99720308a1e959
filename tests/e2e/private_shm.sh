#!/bin/sh
# Runs a command with a /dev/shm of its own. JACK keeps its server registry
# there, with room for eight servers, and the slot of a server that was
# killed stays taken until a server of the same name starts again: earlier
# runs, other build directories and benchmarks would fill it, and a test's
# server then fails to start. Our own tmpfs starts empty and goes with the
# test.
set -e
if [ "$1" = "--inside" ]; then
  shift
  mount -t tmpfs -o mode=1777 ostrel-test-shm /dev/shm
  exec "$@"
fi
if [ "$(id -u)" = 0 ]; then
  exec unshare --mount --propagation private "$0" --inside "$@"
fi
exec unshare --map-root-user --mount --propagation private "$0" --inside "$@"
