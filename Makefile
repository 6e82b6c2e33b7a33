# mergecase: `make play` plays the game, `make test` runs every test.
# Both install what is missing and configure first; `make play` builds only
# the game (the mergecase executable and the libraries it links), `make test`
# builds everything.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DATA_DIR ?= $(CURDIR)/data
# Warnings are errors in CI.
WERROR := $(if $(CI),ON,OFF)
# Extra options of `make play` (for example --skip-tutorial).
PLAY_ARGS ?=
# The game alone: what `make play` builds.
GAME_TARGET := mergecase
# The clang build with sanitizers and the fuzz harnesses; how long each
# harness runs, and which (all when empty).
CLANG_DIR ?= build-clang
FUZZ_SECONDS ?= 30
FUZZ ?=

# The browser build (make web): its own folder, one optimisation level.
WEB_BUILD_DIR ?= build-web
WEB_PORT ?= 8626
# Debian's emscripten runs its JavaScript tools with the machine's node,
# which must find Debian's node modules (acorn) too.
WEB_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

.PHONY: play test setup configure build build-game bench clean web web-play web-test configure-clang test-clang fuzz

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMC_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build-game: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(GAME_TARGET)

play: build-game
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
	@bash tools/setup.sh bench
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/*/bench_*; do echo "== $$b"; $$b; done

# The game as a web page in $(WEB_BUILD_DIR)/page (README: The game in the browser).
web:
	@bash tools/setup.sh web
	@bash tools/web/fetch_sources.sh $(WEB_BUILD_DIR)/sources
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DMC_WEB_SOURCES=$(CURDIR)/$(WEB_BUILD_DIR)/sources >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS) --target mergecase_web
	@echo "web: the page is in $(WEB_BUILD_DIR)/page"

# Serves the page and the save server on one local port.
web-play: web configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target mergecase-server
	@mkdir -p "$(DATA_DIR)"
	@echo "web: open http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@$(BUILD_DIR)/app/server/mergecase-server --listen 127.0.0.1:$(WEB_PORT) \
	  --db "$(DATA_DIR)/web-saves.db" --config content/config/config.txt --web $(WEB_BUILD_DIR)/page

# The browser test: the page in headless Chromium, against the desktop renderer.
web-test: web configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target mergecase mergecase-server
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	@cd tests/web && MC_WEB_PAGE=$(CURDIR)/$(WEB_BUILD_DIR)/page MC_BUILD_DIR=$(CURDIR)/$(BUILD_DIR) \
	  node --test browser.test.mjs

clean:
	@rm -rf $(BUILD_DIR) build-release $(CLANG_DIR) $(WEB_BUILD_DIR)
