# Gear Dash: the commands a developer needs. See README.md.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test bench deps build-debug build-release build-asan format clean

run: deps build-debug
	./build/debug/geardash $(ARGS)

test: deps build-asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

bench: deps build-release
	./build/release/gd_bench

deps:
	@scripts/install-deps

# Phony targets get no pattern rules, so each preset has its own line.
build-debug build-release build-asan:
	cmake --preset $(@:build-%=%) >/dev/null
	cmake --build --preset $(@:build-%=%) -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf build
