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

.PHONY: play test setup configure build bench clean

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

bench:
	@bash tools/setup.sh
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/*/bench_*; do echo "== $$b"; $$b; done

clean:
	@rm -rf $(BUILD_DIR) build-release
