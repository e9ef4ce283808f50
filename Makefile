# make run      install what is missing, build, run the demo
# make test     install what is missing, build, run every test (also under ASan and UBSan, and
#               the Windows program under Wine)
# make windows  cross-compile the Windows program (64-bit, and 32-bit alongside)
# make bench    install what is missing, build, run the benchmarks
# make soak     the long run of the model
#
# Each step installs what it needs and this machine lacks (scripts/install-deps.sh, by group);
# SKIP_DEPS=1 skips that, where the packages came another way.
JOBS ?= $(shell nproc)
DEPS = @[ -n "$(SKIP_DEPS)" ] || bash scripts/install-deps.sh

.PHONY: all deps build build-sanitize windows run test bench soak clean

all: build

deps:
	$(DEPS) run build pictures windows test package

build:
	$(DEPS) build run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

build-sanitize:
	$(DEPS) build run
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAINFIELD_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)

# The 32-bit program is built to keep it building; its tests are not run, as that would need
# the i386 architecture added to the machine.
windows:
	$(DEPS) build windows
	cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build build-windows -j $(JOBS)
	cmake -S . -B build-windows32 -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DRAINFIELD_RUN_UNDER_WINE=OFF
	cmake --build build-windows32 -j $(JOBS)

run: build
	@bash scripts/run.sh

# Mesa and SDL leak a little at exit by design, so leak checking is off; everything else the
# sanitizers find stops the run. The Linux build's tests also run the Windows program under Wine.
test: build build-sanitize windows
	$(DEPS) test
	ctest --test-dir build-windows --output-on-failure -j 4
	ctest --test-dir build-windows32 --output-on-failure -j 4
	ctest --test-dir build --output-on-failure -j 4
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j 4

bench: build windows
	$(DEPS) test
	./build/bench/model_bench
	./build/bench/frame_bench
	./build/bench/wine_frame_bench

# The model for ten million frames with a drop every frame (some minutes).
soak: build
	./build/bench/soak

clean:
	rm -rf build build-sanitize build-windows build-windows32
