# Set-up commands: "make run" builds the optimised engine and starts it on
# standard input and output; "make test" builds everything and runs every test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: build run test sanitize fuzz

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/tarnwick

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON
	cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && ctest --output-on-failure -j$(JOBS)

# The libFuzzer targets in fuzz/, built with clang and both sanitizers, each
# run for FUZZ_SECONDS from its committed seeds; any crash, sanitizer report,
# hang or leak fails. Failing inputs are kept in build-fuzz/fuzz-artifacts.
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTARNWICK_FUZZ=ON
	cmake --build build-fuzz -j$(JOBS)
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)
