# Thin wrapper over CMake: `make run` starts the program, `make test` runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-plain test-sanitize fuzz-build test-fuzz fuzz clean

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/kolbrant

test: test-plain test-sanitize test-fuzz

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKOLBRANT_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# The block kernels against FeedByte under libFuzzer (clang): a fixed number of
# inputs in `make test`, FUZZ_SECONDS of fuzzing in `make fuzz`, whose finds
# stay in $(FUZZ_BUILD)/grown for the next time.
fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

test-fuzz: fuzz-build
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure

fuzz: fuzz-build
	mkdir -p $(FUZZ_BUILD)/grown
	cd $(FUZZ_BUILD) && ./fuzz-kernels -max_total_time=$(FUZZ_SECONDS) -max_len=20000 \
		-jobs=$(JOBS) -workers=$(JOBS) grown ../fuzz/corpus

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
