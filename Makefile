# Single entry point: `make run` runs the program's main job, `make test` runs every test.
.PHONY: run test test-win32 test-e2e dist build bench fuzz clean

build:
	bash scripts/build.sh

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh

test-win32:
	bash scripts/win32-test.sh

# The end-to-end scenarios of Quorvin.exe under Wine alone (also part of test-win32); pictures in
# build-win32/test-results/e2e-*.png.
test-e2e:
	bash scripts/win32-e2e.sh

# The Windows programs laid out as installed, in build-win32/dist/.
dist:
	bash scripts/win32-dist.sh

bench:
	bash scripts/bench.sh

fuzz:
	bash scripts/fuzz.sh

clean:
	rm -rf build build-fuzz build-bench build-win32
