# Thin wrapper over CMake: `make run` starts the program, `make test` runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
COMMAND_BUILD ?= build-command
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)

.PHONY: deps deps-test deps-windows build run format package test test-plain test-sanitize test-command fuzz-build test-fuzz fuzz \
	windows package-windows test-windows compare-windows clean

deps:
	scripts/install-deps.sh

# What the tests need beyond the build: also the SARIF validator (npm).
deps-test:
	scripts/install-deps.sh --tests

# The cross-compiler and wine are asked for only here (about 1.3 GB).
deps-windows:
	scripts/install-deps.sh --windows

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/kolbrant

test: test-plain test-sanitize test-command test-fuzz

# The Debian package: $(BUILD)/kolbrant_0.3_amd64.deb.
package: build
	cmake --build $(BUILD) --target package

# Formats every C++ source with clang-format; the tests fail on one that is not.
format: deps
	scripts/format.sh

test-plain: build deps-test
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps-test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKOLBRANT_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# The command alone, as a build without the window has it: no Qt looked for
# (the scan, listing, printer and command tests, the scripts' tests).
test-command: deps-test
	cmake -S . -B $(COMMAND_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLBRANT_WINDOW=OFF \
		-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
	cmake --build $(COMMAND_BUILD) -j$(JOBS)
	ctest --test-dir $(COMMAND_BUILD) --output-on-failure -j$(JOBS)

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

# Windows: kolbrant.exe and kolbrant-scan.exe cross-built with mingw-w64,
# statically linked; their tests run under wine with a wine prefix inside the
# build folder.

windows: deps-windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j$(JOBS) --target kolbrant-scan kolbrant

# The setup $(WINDOWS_BUILD)/kolbrant-0.3-setup.exe and the portable
# $(WINDOWS_BUILD)/kolbrant-0.3-win64.zip, signed when KOLBRANT_SIGN_PKCS12
# (and KOLBRANT_SIGN_PASSWORD) name a certificate.
package-windows: windows
	cmake --build $(WINDOWS_BUILD) -j$(JOBS) --target package-windows

# The tests, the window's and the setup's among them, run under wine on an
# Xvfb display that the script starts.
test-windows: windows
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)
	cmake --build $(WINDOWS_BUILD) -j$(JOBS) --target package-windows
	scripts/test-windows.sh $(WINDOWS_BUILD) $(JOBS)

# The same corpus scanned by both builds; the reports must agree.
compare-windows: build windows
	cmake --build $(BUILD) --target make-corpus
	bench/compare-windows.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)
