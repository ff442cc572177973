# The two commands of the README: `make run` and `make test`. Both install
# what is missing first.

PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev \
            nlohmann-json3-dev rapidjson-dev libcli11-dev robin-map-dev libjemalloc-dev \
            g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
            wine wine64 libwine libwine-dev wine64-tools fonts-wine xvfb xauth util-linux \
            openbox imagemagick fonts-noto-cjk x11-utils python3 clang libclang-rt-dev

# A virtual display big enough for the dialog, with a small window manager.
WINE_DISPLAY := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24" sh cmake/with-window-manager.sh)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Under Wine nearly every call a window makes is a round trip to the
# wineserver over a pipe. Where waking a process on another CPU is slow (a
# virtual machine whose idle CPUs halt: 60 to 90 us a round trip, against 7
# on one CPU) that is most of each Windows test, and they run one after
# another anyway: they run, with their server and display, on one CPU.
# The native tests run meanwhile on the other CPUs (on a machine of one, on
# the same).
CPUS := $(shell python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))' 2>/dev/null)
WINE_CPU := $(lastword $(CPUS))
OTHER_CPUS := $(or $(filter-out $(WINE_CPU),$(CPUS)),$(WINE_CPU))
WINE_PIN := $(if $(WINE_CPU),taskset -c $(WINE_CPU))
comma := ,
empty :=
space := $(empty) $(empty)
OTHER_PIN := $(if $(WINE_CPU),taskset -c $(subst $(space),$(comma),$(OTHER_CPUS)))
WINE_TEST_LOG := build/mingw/windows-tests.log
NATIVE := build/native

ASAN := build/native-asan
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test sweep bench asan asan-build fuzz mingw clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	  else \
	    echo "Missing Debian packages:$$missing"; \
	    echo "Install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

$(NATIVE)/build.ninja: | deps
	cmake --preset native >/dev/null

build: deps $(NATIVE)/build.ninja
	cmake --build --preset native -j $(JOBS)

# The real dialog under Wine on the bundled example: for a person on the
# display, or a short demonstration with screenshots where there is none.
# The native headless runner is build/native/bin/symprops (see docs/running.md).
run: mingw
	@$(WINE_PIN) sh cmake/run-dialog.sh build/mingw examples/Door.sym examples/Door.demo.script

# Every test: the native ones under the address and undefined-behaviour
# sanitizers, with the fault sweep and the fuzz targets over their corpora,
# and beside them the Windows ones under Wine (in a virtual display when
# there is none). Two builds, not three: the plain native tree (`make build`) runs
# the same tests without the sanitizers, and is left to `make bench`.
# The Windows tests' output follows the native tests' (it is written to
# $(WINE_TEST_LOG) while they run); either failing fails the target.
test: mingw asan-build
	@echo "Windows tests under Wine: running beside the native tests, their output follows them"
	@$(WINE_PIN) $(WINE_DISPLAY) ctest --preset mingw -j $(JOBS) >$(WINE_TEST_LOG) 2>&1 </dev/null & wine=$$!; \
	native=0; $(OTHER_PIN) ctest --preset native-asan -j $(JOBS) || native=$$?; \
	echo "Waiting for the Windows tests under Wine (tail -f $(WINE_TEST_LOG) shows them)"; \
	windows=0; wait $$wine || windows=$$?; \
	echo; echo "Windows tests under Wine ($(WINE_TEST_LOG)):"; grep -v '^X connection to' $(WINE_TEST_LOG); \
	[ $$native = 0 ] && [ $$windows = 0 ] || { echo "make test: native tests status $$native, Windows tests status $$windows"; exit 1; }

# The whole fault sweep: every host call of every scripted case failing,
# and every pair of the reads and write-backs (`make test` runs a seeded
# third of them).
sweep: asan-build
	python3 tests/faults/sweep.py $(ASAN)/bin/symprops tests/scripts

# The table of whole sessions (bench/SessionBench.cpp) and of edits at
# scale (bench/EditsBench.cpp), optimised
# (RelWithDebInfo: -O2); the other bench_* programs run by hand. Then, when
# the Windows tree is built (make mingw), where a symhost.exe session's start
# and end go under Wine (bench/symhost-start.py, in a prefix of its own).
bench: build
	$(NATIVE)/bin/bench_SessionBench
	$(NATIVE)/bin/bench_EditsBench
	@if [ -f build/mingw/bin/symhost.exe ]; then \
	  $(WINE_DISPLAY) python3 bench/symhost-start.py build/mingw/wineprefix-bench build/mingw/bin/symhost.exe; \
	else echo "symhost.exe under Wine: not measured (make mingw first)"; fi

asan: asan-build
	ctest --preset native-asan -j $(JOBS)

asan-build: deps
	@[ -f $(ASAN)/build.ninja ] || cmake --preset native-asan >/dev/null
	cmake --build --preset native-asan -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, starting from its corpus; what it finds
# new stays in the build tree, crashes in build/native-asan/fuzz/findings.
fuzz: asan-build
	@mkdir -p $(ASAN)/fuzz/findings
	@for t in PeReaderFuzz DocumentFuzz ScriptFuzz RegistryFuzz TextFuzz; do \
	  mkdir -p $(ASAN)/fuzz/corpus/$$t; \
	  echo "$$t: $(FUZZ_SECONDS) s"; \
	  $(ASAN)/bin/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	      -artifact_prefix=$(ASAN)/fuzz/findings/$$t- $(ASAN)/fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

mingw: deps
	cmake --preset mingw >/dev/null
	cmake --build --preset mingw -j $(JOBS)

clean:
	rm -rf build
