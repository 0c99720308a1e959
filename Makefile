# make run   installs what is missing, builds and starts Ostrel (ARGS="--backend dummy")
# make test  installs what is missing, builds and runs every test
# make bench builds and runs the benchmarks
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: setup build run test bench format

setup:
	@scripts/setup.sh

build/build.ninja: | setup
	cmake -S . -B build $(CMAKE_FLAGS)

build: setup build/build.ninja
	@ninja -C build -j $(JOBS)

run: build
	@if [ -x build/standalone/ostrel ]; then \
	  exec build/standalone/ostrel $(ARGS); \
	else \
	  echo "ostrel: the application is not built yet; the libraries and tests are."; \
	fi

test: build
	@scripts/test.sh

bench: build
	@scripts/bench.sh

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i
