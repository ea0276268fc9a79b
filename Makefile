# The README's commands. `make test` sets up a fresh Debian machine, builds everything with
# AddressSanitizer + UndefinedBehaviorSanitizer and runs every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
TEST_DIR := build/test
BUILD_DIR := build/release
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: deps build test clean

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf build
