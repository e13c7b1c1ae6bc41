# Gear Dash: the commands a developer needs. See README.md.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test soak bench bench-web bench-browser deps deps-web deps-fuzz deps-analytics deps-cluster build-debug build-release build-asan format clean web serve test-web fuzz

# Only the program: the tests and benchmarks of the debug tree wait for make test or a full build-debug.
run: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug --target geardash -j $(JOBS)
	./build/debug/geardash $(ARGS)

# A skipped test says why: its reason is printed after the run (ctest lists only its name).
test: deps build-asan
	@cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS); status=$$?; \
		awk '/: Skipped$$/ { getline why; skipped = 1; next } skipped && /^\[  SKIPPED \]/ { \
			print "skipped: " $$4 ": " why; skipped = 0 }' Testing/Temporary/LastTest.log; exit $$status

# The bot plays 2,000 levels in the asan build; fails on a sanitizer report, a log error or growth after warm-up.
soak: deps build-asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 GD_SOAK_LEVELS=2000 \
		./test_e2e --gtest_filter='Soak.*'

# The fuzz targets (fuzz/README.md): clang's libFuzzer with ASan and UBSan in build/fuzz, FUZZ_SECONDS each (all at
# once, nice'd); fails on any finding. Not part of make test.
FUZZ_SECONDS ?= 60
fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DGD_FUZZ=ON >/dev/null
	cmake --build build/fuzz --target fuzz-targets -j $(JOBS)
	fuzz/run build/fuzz $(FUZZ_SECONDS)

# The browser figure (web/bench-browser.js) needs the browser build: make bench-web makes it first; make bench runs
# it when build/web/site is there.
bench: deps build-release
	./build/release/gd_bench
	./build/release/gd_bench_game
	@if [ -f build/web/site/geardash.js ]; then $(MAKE) --no-print-directory bench-browser; \
	else echo "bench: no browser build in build/web/site (make bench-web builds it and runs the browser figure)"; fi

bench-web: web
	@$(MAKE) --no-print-directory bench-browser

bench-browser:
	cd web && npm ci --no-audit --no-fund --loglevel=error
	node web/bench-browser.js build/web/site

# Install groups (scripts/install-deps): the desktop game and its tests need only the first; the browser, fuzz and
# analytics targets bring their own tools on top.
deps:
	@scripts/install-deps
deps-web:
	@scripts/install-deps web
deps-fuzz:
	@scripts/install-deps fuzz
deps-analytics:
	@scripts/install-deps analytics
deps-cluster:
	@scripts/install-deps cluster

.PHONY: analytics-db analytics-cluster analytics-test report docs

# A local ClickHouse for analytics (build/analytics-db, 127.0.0.1:18123; installs clickhouse-server when missing),
# with the project's schema; prints the URL for geardash --analytics. scripts/analytics-db stop ends it.
analytics-db: deps-analytics
	@scripts/analytics-db

# The live layout on loopback: two shards of two replicas (ZooKeeper) behind a Distributed table
# (build/analytics-cluster, ports from GD_CLUSTER_PORT, default 19100); prints the URL for geardash --analytics.
# scripts/analytics-cluster stop ends it.
analytics-cluster: deps-cluster
	@scripts/analytics-cluster

# Bot levels against a local ClickHouse of its own and against a cluster of its own, checked by SQL (CI runs it
# after make test): the envelope, each event once across the shards, a killed replica, a resent batch, retention.
analytics-test: deps-cluster build-asan
	scripts/analytics/integration-test build/asan/geardash

# The balance report: the bot's human profiles (careless, median, expert: skills 0, 0.5, 1) play every authored
# level x 30, 60, 120 fps x 5 seeds (and a career per skill and seed) on the release build, in parallel; read back
# from the local ClickHouse when it runs, else from the runs' files; written to build/report/report.html.
report: deps build-release
	rm -rf build/report/runs
	@url=$$(scripts/analytics-db url 2>/dev/null || true); \
	python3 tools/report/report.py sweep --geardash build/release/geardash --out build/report --jobs $(JOBS) \
		$${url:+--analytics "$$url"} && \
	python3 tools/report/report.py render --runs build/report --out build/report/report.html \
		$${url:+--clickhouse "http://127.0.0.1:$${GD_ANALYTICS_PORT:-18123}/"}

# The pictures and the sample report tracked in docs/, remade from the current build; docs/generated.md says which
# commit made them. Slow: it runs make report too.
docs: deps build-debug
	tools/make-docs.sh build/debug

# The browser build (Debian's emscripten), in build/web/site. Its tools find their Node modules on NODE_PATH.
HOST ?= 127.0.0.1
PORT ?= 8080
export NODE_PATH := /usr/share/nodejs
web: deps-web
	emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=MinSizeRel -DGD_WERROR=$${GD_WERROR:-OFF} >/dev/null
	cmake --build build/web -j $(JOBS)
	@node web/serve.js --precompress build/web/site >/dev/null
	@scripts/web-sizes build/web/site

serve: web
	node web/serve.js build/web/site --host $(HOST) --port $(PORT)

# Plays the browser build in headless Chromium (playwright-core from web/package-lock.json). The recording of its
# first level is replayed by the native program (make test's build/asan, as CI runs it first; else the debug build)
# and must end where the browser's play ended.
GEARDASH_NATIVE ?= $(firstword $(wildcard build/asan/geardash build/debug/geardash))
test-web: web
	cd web && npm ci --no-audit --no-fund --loglevel=error
	node web/serve-test.js
	node web/page-test.js
	@if [ -z "$(GEARDASH_NATIVE)" ]; then $(MAKE) build-debug; fi
	node web/browser-test.js build/web/site --native $(or $(GEARDASH_NATIVE),build/debug/geardash)

# Phony targets get no pattern rules, so each preset has its own line.
build-debug build-release build-asan:
	cmake --preset $(@:build-%=%) >/dev/null
	cmake --build --preset $(@:build-%=%) -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

clean:
	rm -rf build
