# mergecase: `make play` plays the game, `make test` runs every test.
# Both install what is missing, configure and build first.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DATA_DIR ?= $(CURDIR)/data
# Warnings are errors in CI.
WERROR := $(if $(CI),ON,OFF)
# Extra options of `make play` (for example --skip-tutorial).
PLAY_ARGS ?=
# The clang build with sanitizers and the fuzz harnesses; how long each
# harness runs, and which (all when empty).
CLANG_DIR ?= build-clang
FUZZ_SECONDS ?= 30
FUZZ ?=

.PHONY: play test setup configure build bench clean configure-clang test-clang fuzz

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMC_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	@$(BUILD_DIR)/app/mergecase/mergecase --data-dir "$(DATA_DIR)" $(PLAY_ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# One clang build serves the suite and the fuzzers: ASan and UBSan over
# everything, libFuzzer's coverage hooks in every library.
configure-clang: setup
	@cmake -S . -B $(CLANG_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMC_WERROR=$(WERROR) -DMC_FUZZ=ON -DMC_BUILD_BENCH=OFF >/dev/null

test-clang: configure-clang
	@cmake --build $(CLANG_DIR) -j $(JOBS)
	@cd $(CLANG_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

fuzz: configure-clang
	@cmake --build $(CLANG_DIR) -j $(JOBS) --target fuzzers
	@bash tools/fuzz.sh $(CLANG_DIR) $(FUZZ_SECONDS) $(FUZZ)

bench:
	@bash tools/setup.sh
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/*/bench_*; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR) build-release $(CLANG_DIR)
