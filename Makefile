# make run        install what is missing, build the program, run the demo
# make test       install what is missing, build, run every test (also under ASan and UBSan,
#                 the Windows program under Wine, and the packages)
# make check      build the plain tree and run its quick tests (the labels unit, layer and
#                 shell: some seconds); LABELS='web|wine' runs others (ctest -L); ends with
#                 the cases that skipped and why
# make install    install what is missing, build, install under PREFIX (/usr/local), inside
#                 DESTDIR if given
# make uninstall  take that installation away again (the same PREFIX and DESTDIR)
# make package    the Debian package, the tarball, the Windows .zip and the web page's .zip,
#                 in dist/
# make windows    cross-compile the Windows program (64-bit, and 32-bit alongside)
# make web        build the web page (index.html, rainfield.js, rainfield.wasm) in build-web/web
# make bench      install what is missing, build, run the benchmarks
# make soak       the long run of the model
#
# Each step installs what it needs and this machine lacks (scripts/install-deps.sh, by group);
# SKIP_DEPS=1 skips that, where the packages came another way.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DEPS = @[ -n "$(SKIP_DEPS)" ] || bash scripts/install-deps.sh

.PHONY: all deps build build-sanitize windows web run install uninstall package test check \
  bench soak clean

all: build

deps:
	$(DEPS) run build pictures windows test package web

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

# Debian's emscripten needs its node modules found at -O2 and above.
web:
	$(DEPS) build web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
	NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(JOBS)

# make run builds only what it runs: the program (with its display guardian) and, for a run
# without a display, the picture measure; the tests and benchmarks wait for make check.
run:
	$(DEPS) build run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS) --target rainfield rainfield-guardian picture_measure
	@bash scripts/run.sh

install: build
	@DESTDIR="$(DESTDIR)" bash scripts/install.sh install build "$(PREFIX)"

uninstall: build
	@DESTDIR="$(DESTDIR)" bash scripts/install.sh uninstall build "$(PREFIX)"

# The Debian package is built in a tree of its own, laid out as Debian lays it out and with
# Debian's hardening flags; the tarball comes from the plain build, the .zip from the Windows
# one, and the web page's .zip from the web one. dist/ holds only what this run made.
VERSION = $(shell sed -n 's/^project.rainfield VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
WEB_TOP = rainfield-$(VERSION)-web
# The page's files, as make web leaves them in build-web/web: the page, its program, the
# program's WebAssembly as a script for the page opened from a file, its service worker, its
# manifest and icons.
WEB_FILES = index.html rainfield.js rainfield.wasm rainfield-wasm.js service-worker.js \
  manifest.webmanifest rainfield-48.png rainfield-256.png
package: build windows web
	$(DEPS) build run package
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DRAINFIELD_DEBIAN_PACKAGE=ON \
	  -DRAINFIELD_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
	    $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	cmake --build build-deb -j $(JOBS)
	rm -rf dist
	cd build && cpack
	cd build-deb && cpack
	cd build-windows && cpack
	rm -rf build-web/package && mkdir -p build-web/package/$(WEB_TOP)
	cp $(addprefix build-web/web/,$(WEB_FILES)) build-web/package/$(WEB_TOP)/
	cp build-web/packaging/README.txt build-web/package/$(WEB_TOP)/
	cp LICENSE build-web/package/$(WEB_TOP)/LICENSE.txt
	cd build-web/package && cmake -E tar cf ../../dist/$(WEB_TOP).zip --format=zip $(WEB_TOP)
	cd dist && sha256sum $(WEB_TOP).zip > $(WEB_TOP).zip.sha256
	@ls -l dist

# Mesa and SDL leak a little at exit by design, so leak checking is off; everything else the
# sanitizers find stops the run. The Linux build's tests also run the Windows program under Wine,
# and the web page in Chromium (headless and headed), Firefox ESR and WebKitGTK; the web
# build's own run the model under node.
# Every tree's tests run even after another's failed; the run fails if any did, and ends with
# the cases that skipped, as each test program lists them (tests/support/test_main.cpp).
TEST_TREES = build-windows build-windows32 build-web build build-sanitize
test: build build-sanitize windows package web
	$(DEPS) test web
	status=0; rm -rf $(TEST_TREES:%=%/tests/skipped); \
	ctest --test-dir build-windows --output-on-failure -j 4 || status=1; \
	ctest --test-dir build-windows32 --output-on-failure -j 4 || status=1; \
	ctest --test-dir build-web --output-on-failure -j 4 || status=1; \
	ctest --test-dir build --output-on-failure -j 4 || status=1; \
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j 4 || status=1; \
	skipped=$$(for tree in $(TEST_TREES); do \
	  cat $$tree/tests/skipped/*.txt 2>/dev/null | sed "s|\$$| [$$tree]|"; done); \
	echo "$${skipped:-skipped: none}"; \
	exit $$status

# The quick tests of the plain tree, for a change in progress; make test stays the verdict.
# LABELS naming web installs what the web tests need first, as make web does (not under
# SKIP_DEPS). Like make test it ends with each case that skipped and why, or "skipped: none",
# and says what installs a web test's missing package: a skip is not a pass.
LABELS ?= unit|layer|shell
check: build
	$(if $(findstring web,$(LABELS)),$(DEPS) web)
	@status=0; rm -rf build/tests/skipped; \
	ctest --test-dir build --output-on-failure -j 4 -L '^($(LABELS))$$' || status=1; \
	skipped=$$(cat build/tests/skipped/*.txt 2>/dev/null); \
	echo "$${skipped:-skipped: none}"; \
	case "$$skipped" in *"install-deps.sh web installs it"*) \
	  echo "NOTE: a web test skipped for a package this machine lacks, so it proved nothing:" \
	    "bash scripts/install-deps.sh web installs them (make check LABELS=web does unless" \
	    "SKIP_DEPS is set).";; \
	esac; \
	exit $$status

bench: build windows web
	$(DEPS) test web
	./build/bench/model_bench
	./build/bench/sound_bench
	./build/bench/frame_bench
	./build/bench/wine_frame_bench
	./build/bench/fullscreen_bench
	./build/bench/exit_bench
	cmake --build build -j $(JOBS) --target rainfield_frames
	cd tests/web && node bench.mjs ../../build-web/web ../../build/tests/rainfield_frames \
	  ../../build-web/tests/web/frames
	node build-web/tests/web/gl_share_bench.js

# The model for ten million frames with a drop every frame (some minutes).
soak: build
	./build/bench/soak

clean:
	rm -rf build build-sanitize build-windows build-windows32 build-web build-deb dist
