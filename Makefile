# The README's commands. `make demo` sets up a fresh Debian machine, builds the host program optimised and
# plays a visit to the sample venue through the public map view (samples/demo-session.txt, a session on the
# virtual clock): a numbered screenshot per step, the session's log and the contact sheet of the screenshots
# under their step names, build/demo/visit.png. `make test` sets up a fresh Debian machine, checks the
# modules' layering and the formatting, builds everything with AddressSanitizer + UndefinedBehaviorSanitizer
# (warnings are errors) and runs every test. `make tsan` builds the test programs that hold the tests labelled
# "threads" (tests/CMakeLists.txt) with ThreadSanitizer and runs those tests; any report of a race fails them
# (only the uninstrumented GL driver's own calls are left out: tests/tsan.supp). `make bench` builds the
# benchmarks optimised and runs them (never part of `make test`). `make soak` runs the GL object soak test
# (tests/tools/GLObjectSoakTest.cpp) and the map view's load and unload cycles on both back ends
# (tests/tools/MapViewSoakTest.cpp) in their long form, optimised and without sanitizers, so that the process
# memory they watch is the engine's and the driver's own; `make test` runs their short form.
# With QX_REQUIRE_DEVICES=1 (.ci/run sets it for `make test` and `make tsan`) a test missing an EGL or Vulkan
# device, the validation layer, a font or an outside tool fails instead of skipping.
# `make fuzz` builds the fuzz targets of the readers of bundle data with clang and libFuzzer and runs each
# for FUZZ_SECONDS (never part of `make test`, which only replays their saved inputs).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
TEST_DIR := build/test
TSAN_DIR := build/tsan
BUILD_DIR := build/release
BENCH_DIR := build/bench
SOAK_DIR := build/soak
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
DEMO_DIR := build/demo
# The visit: search, card, route, a walk along it with fed positions up to the second floor, back to the map.
# tests/apps/QxMapDemoSessionTest.cpp plays the same script and compares its screenshots.
DEMO_SCRIPT := samples/demo-session.txt
# A phone's screen, in points.
DEMO_SIZE := 390x844
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: deps demo build test tsan bench soak fuzz check clean

deps:
	scripts/install-deps.sh

# The host program, the sample venue's bundle it draws by default and the contact sheet's tool, nothing else
# of the tree. The folder starts empty, so that the sheet holds this run's screenshots only; the SDK's caches
# and settings stay in it too (data/).
demo: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target qxmap contact-sheet
	rm -rf $(DEMO_DIR)
	mkdir -p $(DEMO_DIR)
	set -o pipefail; $(BUILD_DIR)/apps/qxmap/qxmap session --size $(DEMO_SIZE) --data-root $(DEMO_DIR)/data \
		--out-dir $(DEMO_DIR) --script $(DEMO_SCRIPT) 2>&1 | tee $(DEMO_DIR)/session.log
	$(BUILD_DIR)/tools/contact-sheet/contact-sheet --columns 4 --width 390 $(DEMO_DIR)/visit.png \
		$(DEMO_DIR)/[0-9][0-9]-*.png

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The module layering (scripts/check-layers.py) and the formatting of every C++ file.
check:
	python3 scripts/check-layers.py
	scripts/check-format.sh

# A failed test program shard runs once more before the run fails: a scripted session's `wait` still ends
# either in the instant the map state is reached or one frame later, as fast as the loading threads happen to
# run, and the steps after it (an explore and an animated camera) then leave the camera in different places;
# until that is gone, one repeat keeps it from failing an unrelated change. A shard that fails twice fails the
# run, and the first failure stays in the log.
test: deps check
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(TEST_DIR) --output-on-failure --timeout 600 -j $(JOBS) --repeat until-pass:2

tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_TSAN=ON -DQX_WERROR=ON
	cmake --build $(TSAN_DIR) -j $(JOBS) --target thread_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
		ctest --test-dir $(TSAN_DIR) --output-on-failure --timeout 600 -j $(JOBS) -L threads

# Optimised, without sanitizers; every bench_* program runs in turn, those with goals adding their rows to
# one results file, printed as one table at the end. A broken bench fails; a missed goal only shows.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_BENCH=ON -DQX_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS) --target bench_all
	rm -f $(BENCH_DIR)/results.tsv
	for program in $(BENCH_DIR)/bench/bench_*; do \
		QX_BENCH_RESULTS=$(CURDIR)/$(BENCH_DIR)/results.tsv "$$program" || exit 1; done
	python3 scripts/bench-table.py $(BENCH_DIR)/results.tsv

soak: deps
	cmake -S . -B $(SOAK_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(SOAK_DIR) -j $(JOBS) --target test_tools
	QX_SOAK_CYCLES=300 QX_SOAK_FRAMES=20000 QX_SOAK_MAP_CYCLES=100 $(SOAK_DIR)/tests/test_tools \
		--gtest_filter='GLObjectSoak.*:*MapViewSoak.*'

# Each fuzz target for FUZZ_SECONDS, from the seeds in fuzz/corpus and those written from the sample bundle;
# inputs that crash, hang or use more than 512 MB land in fuzz/crashes/<target>/ (scripts/run-fuzz.sh).
fuzz:
	scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON -DQX_BUILD_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	$(FUZZ_DIR)/fuzz/fuzz_seeds $(FUZZ_DIR)/bundles/sample-venue/config $(FUZZ_DIR)/fuzz/seeds
	scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
