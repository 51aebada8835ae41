# make run   installs what is missing, builds, opens the lesson window
# make test  installs what is missing, builds, runs every test, then again
#            with AddressSanitizer and UndefinedBehaviorSanitizer
# make bench builds and runs the benchmarks
# make bench-export times whole exporter runs against their targets
# make bench-realtime runs the lesson on the real clock under Xvfb (~80 s)
# make bench-theta times θ by hand in the window full screen at 1920 x 1080
# make bench-startup times start-up to the first paint and idle memory
# make bench-sound times the sound's way from the picture to the audio device
#                  and its cost, in the window and the page (it needs a sound
#                  server: PulseAudio with a null sink will do)
# make package builds the .deb
# make web   builds the lesson page build-web/torumika.html (Emscripten)
# make bench-web times the page in headless Chromium (ENGINE=webkit or
# ENGINE=firefox: in WebKitGTK or Firefox ESR)

JOBS ?= $(shell nproc)
ENGINE ?= chromium
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

.PHONY: all setup build run test test-release test-asan bench bench-export bench-realtime bench-theta bench-startup bench-sound package web \
	bench-web clean

all: build

setup:
	@./scripts/setup.sh

build/build.ninja: | setup
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release

build: setup build/build.ninja
	cmake --build build -j $(JOBS)

run: build
	@./scripts/run.sh

test: test-release test-asan

test-release: build web
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

build-asan/build.ninja: | setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORUMIKA_BENCH=OFF -DTORUMIKA_WEB_TESTS=OFF \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"

test-asan: setup build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	    UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./build/bench/plot_bench

bench-export: build
	./build/bench/export_bench

bench-realtime: build
	xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bench/lesson_realtime

bench-theta: build
	xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/theta_latency

bench-startup: build
	./bench/startup.sh 10 build/torumika

bench-sound: build web
	QT_QPA_PLATFORM=offscreen ./build/bench/sound_latency
	/usr/bin/python3 bench/web_sound_bench.py --page build-web/torumika.html

package: build
	cd build && cpack -G DEB
	./packaging/check-deb.sh build/torumika_*.deb

# The browser build: Debian's Emscripten, its own build folder, no Qt. Its
# optimiser finds Debian's acorn only through NODE_PATH.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs $(shell [ -w "$$(em-config CACHE 2>/dev/null)" ] || \
	echo EM_CACHE=$(HOME)/.cache/torumika-emscripten)

build-web/build.ninja: | setup
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release

web: setup build-web/build.ninja
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

bench-web: web
	/usr/bin/python3 bench/web_bench.py --engine $(ENGINE) --page build-web/torumika.html

clean:
	rm -rf build build-asan build-web
