# make run   installs what is missing, builds, opens the lesson window
# make test  installs what is missing, builds, runs every test, then again
#            with AddressSanitizer and UndefinedBehaviorSanitizer
# make bench builds and runs the benchmarks
# make bench-export times whole exporter runs against their targets
# make bench-realtime runs the lesson on the real clock under Xvfb (~80 s)
# make bench-startup times start-up to the first paint and idle memory
# make package builds the .deb

JOBS ?= $(shell nproc)
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

.PHONY: all setup build run test test-release test-asan bench bench-export bench-realtime bench-startup package clean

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

test-release: build
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

build-asan/build.ninja: | setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORUMIKA_BENCH=OFF \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"

test-asan: setup build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	    UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./build/bench/plot_bench

bench-export: build
	./build/tools/export_bench

bench-realtime: build
	xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bench/lesson_realtime

bench-startup: build
	./bench/startup.sh 10 build/torumika

package: build
	cd build && cpack -G DEB
	./packaging/check-deb.sh build/torumika_*.deb

clean:
	rm -rf build build-asan
