# The two commands: `make play` and `make test`. Both install what is missing first.
BUILD ?= build
SAN_BUILD ?= build-sanitize
THREAD_BUILD ?= build-threads
JOBS ?= $(shell nproc)

.PHONY: all deps build play test test-fast sanitize test-threads clean

all: build

deps:
	@bash scripts/installDeps.sh

# Warnings become errors only for the tests (and so for CI): a newer compiler's new warning
# must not stop a player's build.
WERROR ?= OFF

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/bin/vorlane

# Every test twice: with GCC, and with Clang under AddressSanitizer and UBSan; then the program
# under ThreadSanitizer. Warnings are errors in all three.
test: WERROR = ON
test: test-fast sanitize test-threads

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=ON \
		-DVORLANE_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The program alone built with ThreadSanitizer, playing scripted games.
test-threads: deps
	CC=clang CXX=clang++ cmake -S . -B $(THREAD_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVORLANE_THREAD_SANITIZE=ON -DBUILD_TESTING=OFF -DVORLANE_WERROR=$(WERROR)
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target vorlane
	bash tests/threads/playScriptedGames.sh $(THREAD_BUILD)/bin/vorlane

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(THREAD_BUILD)
