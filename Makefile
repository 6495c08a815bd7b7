# Thin wrapper over CMake: `make run` starts the viewer, `make test` runs every test, `make bench` prints figures.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: deps build run batch test test-asan test-fuzz fuzz bench work clean python python-install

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
	$(MAKE) test-fuzz

# Unit tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSIK_WERROR=ON -DTESSIK_SANITIZE=ON -DTESSIK_GUI=OFF -DTESSIK_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE 'gui|e2e'

# Every file reader's libFuzzer target (clang, AddressSanitizer and UBSan) for FUZZ_SECONDS each;
# fails on any crash, leak, input over 2 GB or input slower than 10 s.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIK_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz $(FUZZ_BUILD)

# The fuzz targets for a few seconds each over their corpus, so the findings stay fixed.
test-fuzz:
	$(MAKE) fuzz FUZZ_SECONDS=3

# The Python module in build/python/tessik/; python-install puts it in the user's site directory.
python: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSIK_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target python

python-install: python
	cmake --install $(BUILD) --component python

bench: build
	bash scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
