# Single entry point: `make run` runs the program's main job, `make test` runs every test.
.PHONY: run test build bench fuzz clean

build:
	bash scripts/build.sh

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh

bench:
	bash scripts/bench.sh

fuzz:
	bash scripts/fuzz.sh

clean:
	rm -rf build build-fuzz
