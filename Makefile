# Set-up commands: "make run" builds the optimised engine and starts it on
# standard input and output; "make test" builds everything and runs every test.
BUILD := build
JOBS := $(shell nproc)
# The engine and its tests are built with clang++ where it is installed: its
# engine searches about a tenth more nodes per second than g++'s. Give
# ENGINE_CXX= (empty) or another compiler to choose otherwise; a build
# directory keeps the compiler it was first made with when none is given.
ENGINE_CXX ?= $(shell command -v clang++ 2>/dev/null)

.PHONY: build engine run test install windows windows-test sanitize tsan fuzz

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(if $(ENGINE_CXX),-DCMAKE_CXX_COMPILER=$(ENGINE_CXX))

# The engine and, where GoogleTest is installed, the tests.
build:
	$(CONFIGURE)
	cmake --build $(BUILD) -j$(JOBS)

# The engine alone: needs no GoogleTest.
engine:
	$(CONFIGURE)
	cmake --build $(BUILD) -j$(JOBS) --target tarnwick

run: engine
	./$(BUILD)/tarnwick

# The tests are asked for, so that a missing GoogleTest stops the build
# instead of leaving no test to run.
test:
	$(CONFIGURE) -DTARNWICK_TESTS=ON
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j$(JOBS)

# The optimised engine into PREFIX/bin and its manual page into
# PREFIX/share/man/man6.
PREFIX ?= /usr/local
install: engine
	cmake --install $(BUILD) --prefix $(PREFIX)

# tarnwick.exe for 64-bit Windows, cross-built with Debian's mingw-w64 into
# build-windows: for any x86-64 machine, the C++ runtime linked in, one file.
windows:
	cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DTARNWICK_PORTABLE=ON -DTARNWICK_TESTS=OFF
	cmake --build build-windows -j$(JOBS) --target tarnwick

# tarnwick.exe under wine: the xboard and UCI dialogues with both line ends,
# its files, a short match (tests/windows_check.py).
windows-test: windows
	python3 tests/windows_check.py build-windows/tarnwick.exe

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer,
# with the default compiler and for any x86-64 machine, so that the code
# without vector instructions is tested too, and as the debug build: asserts
# on every make and unmake and the Board check after every make.
sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON -DTARNWICK_PORTABLE=ON -DTARNWICK_DEBUG=ON -DTARNWICK_TESTS=ON
	cmake --build build-sanitize -j$(JOBS)
	cd build-sanitize && ctest --output-on-failure --no-tests=error -j$(JOBS)

# The tests of the searches on several threads (the shared table under racing
# writers, helper searches in process and in the running engine, two engines
# searching at once), built with ThreadSanitizer: any data race it sees fails them.
THREAD_TESTS := ^(TransConcurrency|Threads|ThreadsProcess|TwoEngines)\.
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TSAN=ON -DTARNWICK_TESTS=ON
	cmake --build build-tsan -j$(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --no-tests=error -j$(JOBS) -R '$(THREAD_TESTS)'

# The libFuzzer targets in fuzz/, built with clang and both sanitizers, each
# run for FUZZ_SECONDS from its committed seeds; any crash, sanitizer report,
# hang or leak fails. Failing inputs are kept in build-fuzz/fuzz-artifacts.
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTARNWICK_FUZZ=ON
	cmake --build build-fuzz -j$(JOBS)
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)
