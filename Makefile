# The two commands of the README: `make run` and `make test`. Both install
# what is missing first.

PACKAGES := cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev \
            nlohmann-json3-dev libcli11-dev \
            g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
            wine wine64 libwine libwine-dev wine64-tools fonts-wine xvfb xauth util-linux \
            openbox imagemagick fonts-noto-cjk x11-utils python3

# A virtual display big enough for the dialog, with a small window manager.
WINE_DISPLAY := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24" sh cmake/with-window-manager.sh)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
NATIVE := build/native

.PHONY: all deps build run test bench asan mingw clean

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
# The native headless runner is build/native/bin/symprops (see the README).
run: mingw
	@sh cmake/run-dialog.sh build/mingw examples/Door.sym examples/Door.demo.script

# Every test: the native ones, then the Windows ones under Wine (in a
# virtual display when there is none).
test: build mingw
	ctest --preset native -j $(JOBS)
	$(WINE_DISPLAY) ctest --preset mingw -j $(JOBS)

# The table of whole sessions (bench/SessionBench.cpp), optimised
# (RelWithDebInfo: -O2); the other bench_* programs run by hand.
bench: build
	$(NATIVE)/bin/bench_SessionBench

asan: deps
	cmake --preset native-asan >/dev/null
	cmake --build --preset native-asan -j $(JOBS)
	ctest --preset native-asan -j $(JOBS)

mingw: deps
	cmake --preset mingw >/dev/null
	cmake --build --preset mingw -j $(JOBS)

clean:
	rm -rf build
