# Thin wrapper over CMake: `make run` starts the viewer, `make test` runs every test, `make bench` prints figures.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

.PHONY: deps build run batch test test-asan bench work clean

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSIK_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

work: build
	bash scripts/prepare-work $(BUILD)

run: work
	cd work && ./tessikseis

# The deformation sequence through tessikbatch, with its flip-book work/batch-output/sequence.gif.
batch: work
	cd work && ./tessikbatch --out batch-output --movie batch-output/sequence.gif sequence

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# Unit tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSIK_WERROR=ON -DTESSIK_SANITIZE=ON -DTESSIK_GUI=OFF -DTESSIK_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE 'gui|e2e'

bench: build
	bash scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
