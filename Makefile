# Entry points: `make demo` and `make test` do all the set-up on a fresh Debian machine.
BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 300
SOAK_SECONDS ?= 600
JOBS         ?= $(shell nproc)

PREFIX       ?= /usr/local

.PHONY: all deps configure build test asan fuzz bench demo soak install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The non-GUI code under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) -G Ninja \
	    -DCMAKE_BUILD_TYPE=Debug -DLODRIX_WITH_QT=OFF -DLODRIX_BENCH=OFF -DLODRIX_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLODRIX_WITH_QT=OFF -DLODRIX_BENCH=OFF -DLODRIX_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_convert
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/bin/fuzz_convert -max_total_time=$(FUZZ_SECONDS) -max_len=64 $(FUZZ_BUILD)/corpus fuzz/seeds

# Pinned to one core where it compares with a bar (taskset is in util-linux).
bench: build
	taskset -c 0 $(BUILD)/bin/bench_decode --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	taskset -c 0 $(BUILD)/bin/bench_replay
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/bench_reading_view 1000000 0
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/bench_reading_view 1000000
	$(BUILD)/bin/bench_capture_timing

# Hours of a bench compressed: the capture cycle against a faulty simulated meter.
soak: build
	$(BUILD)/tests/soak_capture $(SOAK_SECONDS)

demo: build
	scripts/demo $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in $(BUILD)/packages.
package: build
	cd $(BUILD) && cpack -G DEB -B packages

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
