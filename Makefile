# The user's commands. Each installs what is missing, configures and builds first.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The compiler cache (when installed) keys on paths relative to the checkout, so a fresh clone
# elsewhere reuses what an earlier one built.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps test-deps configure build run test test-fast test-asan bench score fuzz fuzz-build fuzz-smoke soak clean format
.PHONY: windows windows-deps windows-configure test-windows
.PHONY: dist dist-deps test-dist
.PHONY: server server-stop

all: build

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh test

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Runs the benchmark on the default data. Without a display it measures headless instead.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target teskarn-bench teskarn-score default-data
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): measuring headless with teskarn-score instead."; \
	  $(BUILD)/teskarn-score; \
	else \
	  $(BUILD)/teskarn-bench; \
	fi

# End-to-end tests drive a real X server on a shared machine: one that fails is run again, up to
# three times in all, and says why each time.
test: test-deps build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	@cd $(BUILD) && ctest --output-on-failure -L e2e --repeat until-pass:3
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory fuzz-smoke
	@$(MAKE) --no-print-directory test-windows
	@$(MAKE) --no-print-directory test-dist

# Unit tests and whole-program scenarios again, under AddressSanitizer and UBSan.
test-asan: test-deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DTESKARN_SANITIZE=ON -DTESKARN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE e2e

# The present thread, its frames' order, the converting worker every presenter shares, the X
# shared-memory presenter and the measured pass under ThreadSanitizer, briefly: only the tests
# that run a second thread.
TSAN_BUILD ?= build-tsan
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
.PHONY: test-tsan
test-tsan: test-deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DTESKARN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test-sdl test-render test-host
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -R 'PresentThread|MeasuredPass|FullFrames|ConvertWorker|FrameInFlight|ShmPresenter'

test-fast: test-deps build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

bench: test-deps build
	@for b in $(BUILD)/bench-*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# A results server for the lab on this machine, on loopback (docs/results-server.md).
server:
	@BUILD=$(BUILD) scripts/results-server.sh start

server-stop:
	@scripts/results-server.sh stop

score: configure
	@cmake --build $(BUILD) -j $(JOBS) --target teskarn-score default-data
	@$(BUILD)/teskarn-score

# The long reliability runs, not part of make test: 1000 measurement passes in one run (memory,
# scores, play time) and the monkey test on ten seeds.
soak: test-deps build
	@scripts/soak.sh $(BUILD)

# Whole runs under valgrind memcheck and LeakSanitizer alone (make test runs both as well).
.PHONY: leak-check
leak-check: test-deps build
	@scripts/leak-check.sh $(BUILD) $(ASAN_BUILD)

# The libFuzzer targets (clang, ASan + UBSan) on their committed seed corpora: briefly in
# `make test`, for FUZZ_SECONDS each with `make fuzz`.
FUZZ_BUILD ?= build-fuzz
FUZZ_TARGETS = lzss archive images save startup submission results_history results_json_lines results_csv
FUZZ_SECONDS ?= 1800
SMOKE_SECONDS ?= 15

fuzz-build: test-deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTESKARN_FUZZ=ON -DTESKARN_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz-,$(FUZZ_TARGETS))

fuzz-smoke: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  $(FUZZ_BUILD)/fuzz-$$t -max_total_time=$(SMOKE_SECONDS) -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t 2>$(FUZZ_BUILD)/fuzz-$$t.log \
	    || { tail -n 60 $(FUZZ_BUILD)/fuzz-$$t.log; echo "fuzz-$$t found a fault"; exit 1; }; \
	  echo "fuzz-$$t: $$(grep -o 'stat::number_of_executed_units: *[0-9]*' $(FUZZ_BUILD)/fuzz-$$t.log | grep -o '[0-9]*$$') runs, no finding"; \
	done

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  $(FUZZ_BUILD)/fuzz-$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# The Windows edition, cross-built with mingw-w64 and tested under Wine. The default data is
# painted on Linux (with FreeType) and packed into the zip unchanged; so is the program's icon
# drawn there.
WIN_BUILD ?= build-win64
WIN_ZIP ?= dist/teskarn-bench-win64.zip

windows-deps:
	@scripts/install-deps.sh windows

windows-configure: windows-deps
	@cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DTESKARN_DEFAULT_DATA=$(abspath $(BUILD))/data.le7 \
	  -DTESKARN_PROGRAM_ICON=$(abspath $(BUILD))/teskarn-bench.ico $(CMAKE_FLAGS) >/dev/null

windows: configure windows-configure
	@cmake --build $(BUILD) -j $(JOBS) --target default-data program-icon
	@cmake --build $(WIN_BUILD) -j $(JOBS) --target teskarn-bench teskarn-score le7tool default-data
	@scripts/package-windows.sh $(WIN_BUILD) $(WIN_ZIP)

# Unit tests, whole-program scenarios, the backend's tests and the import check of the Windows
# build, under Wine on a private X server (Wine draws its windows on X). Wine itself now and then
# fails to start a process on a loaded machine (2 of 366 on a CI run, no output of ours): a test
# that fails is run once more, and a fault of the program's fails both times.
test-windows: windows
	@cmake --build $(WIN_BUILD) -j $(JOBS)
	@xvfb-run -a scripts/wine-ctest.sh $(WIN_BUILD) --output-on-failure -j $(JOBS) -LE e2e \
	  --repeat until-pass:2
	@cd $(WIN_BUILD) && ctest --output-on-failure -L e2e --repeat until-pass:3
	@# teskarn-score.exe under Wine submitting to the Linux results server, where it is built,
	@# over HTTP and over HTTPS.
	@if ninja -C $(BUILD) -t targets all | grep -q '^test-teskarn-results-server:'; then \
	  cmake --build $(BUILD) -j $(JOBS) --target test-teskarn-results-server && \
	  cd $(BUILD) && TESKARN_WINDOWS_BUILD=$(abspath $(WIN_BUILD)) xvfb-run -a \
	    ctest --output-on-failure -R 'TheWindowsEditionSubmits.*UnderWine'; fi
	@cmake --build $(BUILD) -j $(JOBS) --target le7tool
	@tests/dist/check-windows-zip.sh $(WIN_ZIP) x86_64-w64-mingw32-windres \
	  $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WIN_BUILD)/CMakeCache.txt) $(BUILD)/le7tool

# Release packages for Linux (cmake/packaging.cmake): a .deb and a portable tarball in dist/.
# A Release build of its own, without the tests and benchmarks, which the packages do not carry.
DIST_BUILD ?= build-dist

dist-deps:
	@scripts/install-deps.sh dist

dist: dist-deps
	@cmake -S . -B $(DIST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESKARN_BENCH=OFF \
	  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTESKARN_DIST_DIR=$(abspath dist) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(DIST_BUILD) -j $(JOBS)
	@cd $(DIST_BUILD) && cpack

# The packages' contents, lintian, the desktop entry and AppStream checks, and a measurement by
# the unpacked programs (the .deb into a scratch root, never into the system).
test-dist: test-deps dist
	@tests/dist/check-packages.sh $(DIST_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(WIN_BUILD) $(DIST_BUILD)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')
