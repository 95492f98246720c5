BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean test-sanitize fuzz fuzz-ci fuzz-build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/bin && ./velmora

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target velmora_bench -j $(JOBS)
	cd $(BUILD)/bin && ./velmora_bench

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder;
# any report fails the run (leaks of libraries listed in tools/sanitize/lsan.supp excepted).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON $(CMAKE_OPTIONS) >/dev/null
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Fuzz targets of the readers of outside files (tests/fuzz), under the same sanitizers, in
# their own folder: libFuzzer with clang, the project's own mutation driver without it.
# `make fuzz` runs each target for FUZZ_SECONDS from a new seed; `make fuzz-ci` runs the
# corpus kept in tests/fuzz/corpus and a bounded run with a fixed seed, the same each time.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
FUZZ_CXX := $(shell command -v clang++-14 || command -v clang++)
FUZZ_CC := $(shell command -v clang-14 || command -v clang)
FUZZ_COMPILERS = $(if $(FUZZ_CXX),-DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCMAKE_C_COMPILER=$(FUZZ_CC))

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(FUZZ_COMPILERS) \
	  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target velmora_fuzz -j $(JOBS)

fuzz: fuzz-build
	tests/fuzz/run long $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-ci: fuzz-build
	tests/fuzz/run ci $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
