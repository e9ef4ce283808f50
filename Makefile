# make run    install what is missing, build, run the demo
# make test   install what is missing, build, run every test (also under ASan and UBSan)
# make bench  install what is missing, build, run the benchmarks
# make soak   the long run of the model
JOBS ?= $(shell nproc)

.PHONY: all deps build build-sanitize run test bench soak clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

build-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAINFIELD_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)

run: build
	@bash scripts/run.sh

# Mesa and SDL leak a little at exit by design, so leak checking is off; everything else the
# sanitizers find stops the run.
test: build build-sanitize
	ctest --test-dir build --output-on-failure -j 4
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j 4

bench: build
	./build/bench/model_bench
	./build/bench/frame_bench

# The model for ten million frames with a drop every frame (some minutes).
soak: build
	./build/bench/soak

clean:
	rm -rf build build-sanitize
