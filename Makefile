# The two commands: `make play` and `make test`. Both install what is missing first (on a machine
# without make, `sh scripts/play.sh` installs it and runs `make play`). And two habits on the
# test build, installing nothing: `make format`, `make unit`.
BUILD ?= build
PLAY_BUILD ?= build-play
SAN_BUILD ?= build-sanitize
THREAD_BUILD ?= build-threads
# The browser's site and the Windows zip, and the native generators that draw their data.
WEB_BUILD ?= build-web
WINDOWS_BUILD ?= build-windows
TOOLS_BUILD ?= build-tools
JOBS ?= $(shell nproc)

.PHONY: all deps deps-play deps-web deps-windows build play play-build web windows tools test \
	test-fast sanitize test-threads format unit clean

all: build

# Everything the tests need; deps-play only what building and running the game needs.
deps:
	@bash scripts/install-deps.sh test

deps-play:
	@bash scripts/install-deps.sh play

# SDL2 and SDL2_mixer built for the browser, once, into the user's cache.
deps-web:
	@bash scripts/build-deps.sh web

# freeglut, SDL2 and SDL2_mixer cross-compiled for Windows with MinGW-w64, once, into the
# user's cache.
deps-windows:
	@bash scripts/build-deps.sh windows

# Warnings become errors only for the tests (and so for CI): a newer compiler's new warning
# must not stop a player's build.
WERROR ?= OFF

# The browser's site the test build's browser tests play: set by `make test`, which builds it.
WEB_SITE ?=
# The Windows zip the test build's wine tests play: set by `make test` too.
WINDOWS_ZIP ?=
# The game's version, as the zip's name says it.
VERSION := $(shell sed -n 's/^project.VorlaneHomage VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_WERROR=$(WERROR) \
		-DVORLANE_WEB_SITE=$(WEB_SITE) -DVORLANE_WINDOWS_ZIP=$(WINDOWS_ZIP)
	cmake --build $(BUILD) -j $(JOBS)

# A quick first game: the program and all that installing it takes (its data, the icon, the
# manual page), without the tests, in a folder of its own so that the test build's
# configuration stays as it was; then the game.
play-build: deps-play
	cmake -S . -B $(PLAY_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
		-DVORLANE_WERROR=$(WERROR)
	cmake --build $(PLAY_BUILD) -j $(JOBS)

# A game that cannot start has said why in its one line (no display, say): make's own line
# about the recipe must not follow it. GNU make exits with 0 or 2 alone, never with a recipe's
# status, and names every recipe that fails; so a failed game ends make itself, by a signal
# that make leaves to its default and a shell reports without a word (SIGPIPE). make play's
# status is then 141: a failure still, to a script that runs it. Where make ignores that signal
# (its starter ignored it), the recipe fails after a moment as it would have: make says so.
# (tests/make-play.sh)
play: play-build
	@$(PLAY_BUILD)/bin/vorlane || { kill -PIPE $$PPID; sleep 1; exit 1; }

# The data's generators, built natively for the builds made for another machine.
tools: deps-play
	cmake -S . -B $(TOOLS_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(TOOLS_BUILD) -j $(JOBS) --target vorlane_fontgen vorlane_icongen \
		vorlane_soundgen vorlane_icopack

# The game in a browser: $(WEB_BUILD)/site/, a folder any static web server can serve. Its data
# is drawn by the generators built natively first.
web: tools deps-web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DVORLANE_PLATFORM=web \
		-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVORLANE_WERROR=$(WERROR) \
		-DVORLANE_HOST_TOOLS=$(abspath $(TOOLS_BUILD))/tools
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The site is in $(WEB_BUILD)/site: python3 -m http.server --bind 127.0.0.1 -d $(WEB_BUILD)/site"

# The game for 64-bit Windows, cross-compiled with MinGW-w64: $(WINDOWS_BUILD)/vorlane-VERSION-
# windows-x86_64.zip, the folder a player unpacks and plays. Its data is drawn by the generators
# built natively first.
windows: tools deps-windows
	cmake -S . -B $(WINDOWS_BUILD) -DVORLANE_PLATFORM=windows \
		-DCMAKE_TOOLCHAIN_FILE=engine/platform/windows/toolchain.cmake \
		-DCMAKE_BUILD_TYPE=Release -DVORLANE_WERROR=$(WERROR) \
		-DVORLANE_HOST_TOOLS=$(abspath $(TOOLS_BUILD))/tools
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@echo "The zip is $(WINDOWS_BUILD)/vorlane-$(VERSION)-windows-x86_64.zip"

# Every test twice: with GCC, and with Clang under AddressSanitizer and UBSan; then the program
# under ThreadSanitizer. Warnings are errors in all three. The GCC build's tests play the
# browser's site too, in headless Chromium, and the Windows zip in wine. Each step leaves its
# results in its build folder, and the run ends with what ran and passed, read from them.
test: WERROR = ON
test: WEB_SITE = $(abspath $(WEB_BUILD))/site
test: WINDOWS_ZIP = $(abspath $(WINDOWS_BUILD))/vorlane-$(VERSION)-windows-x86_64.zip
test: test-fast sanitize test-threads
	@bash tests/summarize.sh $(BUILD) $(SAN_BUILD) $(THREAD_BUILD)

# ctest's JUnit file is the summary's record of each test; a failing test still fails here,
# with its output, before any summary.
test-fast: web windows build
	rm -f $(BUILD)/ctest-results.xml
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit ctest-results.xml

sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=ON \
		-DVORLANE_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	rm -f $(SAN_BUILD)/ctest-results.xml
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit ctest-results.xml

# The program alone built with ThreadSanitizer, playing scripted games.
test-threads: deps
	CC=clang CXX=clang++ cmake -S . -B $(THREAD_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVORLANE_THREAD_SANITIZE=ON -DBUILD_TESTING=OFF -DVORLANE_WERROR=$(WERROR)
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target vorlane
	rm -f $(THREAD_BUILD)/threads.txt
	bash tests/threads/play-scripted-games.sh $(THREAD_BUILD)/bin/vorlane >$(THREAD_BUILD)/threads.txt \
		|| { cat $(THREAD_BUILD)/threads.txt; exit 1; }
	@cat $(THREAD_BUILD)/threads.txt

# The habits' build folder, configured as `make build` does when it is not there yet.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_WERROR=$(WERROR)

# The code rewritten by .clang-format: the files the CodeFormat test checks, as the build lists
# them.
format: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target vorlane_format

# The unit tests alone (the game library and the platform backend on stand-ins), in seconds.
unit: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vorlane_tests vorlane_platform_tests
	cd $(BUILD) && ctest -L unit --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(PLAY_BUILD) $(SAN_BUILD) $(THREAD_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD) \
		$(TOOLS_BUILD)
