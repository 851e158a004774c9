# The front door. `make run` and `make test` work on a fresh machine.
BUILD ?= build
PORT ?= 8770
DATA ?= $(CURDIR)/data
JOBS ?= $(shell nproc)

.PHONY: deps build web run test bench clean

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

web: deps
	@if [ -f web/build.mjs ]; then node web/build.mjs; fi

build: deps web $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@echo "Data folder: $(DATA)"
	$(BUILD)/parvelok -port $(PORT) -data "$(DATA)" -nowindow

test: build
	bash scripts/test.sh

bench: build
	bash bench/run.sh

clean:
	rm -rf $(BUILD)
