# The two commands of the project: `make test` and `make run`.
# SANITIZE=address,undefined builds the same tree with those
# sanitizers, in a tree of its own and without the benchmarks.
SANITIZE   ?=
ifeq ($(SANITIZE),)
BUILD      ?= build
WITH_BENCH := ON
TEST_TIMEOUT := 300
else
BUILD      ?= build-asan
WITH_BENCH := OFF
TEST_TIMEOUT := 600
endif
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# Line tables only: backtraces and sanitizer reports keep their file and line,
# and a build tree takes a third of the disk that full debug information needs.
DEBUG_FLAGS ?= -g1
DEBUG_CONF := -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$(DEBUG_FLAGS)" "-DCMAKE_C_FLAGS_DEBUG=$(DEBUG_FLAGS)"

export QT_QPA_PLATFORM ?= offscreen

# One compiler cache for every checkout of the tree: paths below the checkout
# are hashed relative to it and the build folder is left out of the hash, so
# a fresh clone elsewhere (CI's) reuses what another clone compiled. The size
# holds the plain, sanitizer and fuzz trees together.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 25G
# Files compiled with a precompiled header are cached only when ccache may
# ignore the definitions and time macros it cannot see through the header,
# and the header's own fresh time stamps.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: deps configure build test run test-asan test-tsan bench fuzz clean

deps:
	@scripts/install-deps

CONFIGURE_ARGS = $(CMAKE_GEN) $(DEBUG_CONF) -DTALDO_BUILD_BENCH=$(WITH_BENCH) -DTALDO_BUILD_APP=ON "-DTALDO_SANITIZE=$(SANITIZE)"

# Configures once per set of options; afterwards the build itself runs CMake
# again when a CMakeLists.txt changes or a source file comes or goes.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ "$$(cat $(BUILD)/.configured 2>/dev/null)" != '$(CONFIGURE_ARGS)' ]; then \
	  cmake -S . -B $(BUILD) $(CONFIGURE_ARGS) >/dev/null && echo '$(CONFIGURE_ARGS)' > $(BUILD)/.configured; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target taldo-trainer
	@env -u QT_QPA_PLATFORM ./$(BUILD)/src/taldo-trainer

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@$(MAKE) --no-print-directory test SANITIZE=address,undefined BUILD=$(ASAN_BUILD)

# The runtime's and the simulated devices' tests under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) $(DEBUG_CONF) \
	  -DTALDO_SANITIZE=thread -DTALDO_BUILD_BENCH=OFF -DTALDO_BUILD_APP=OFF -DTALDO_TEST_FILTER='^(runtime|ble/sim)$$' >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_runtime test_ble_sim
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTALDO_BUILD_APP=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_BUILD)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; $$b || exit 1; fi; done

# The fuzz targets of fuzz/, built with clang, libFuzzer, AddressSanitizer and
# UBSan, each run for FUZZ_SECONDS (JOBS targets at a time).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" -DTALDO_FUZZ=ON -DTALDO_BUILD_TESTS=OFF -DTALDO_BUILD_BENCH=OFF \
	  -DTALDO_BUILD_APP=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) scripts/fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
