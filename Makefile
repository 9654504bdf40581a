# Single entry point: `make run` runs the program's main job, `make test` runs every test.
.PHONY: run demo-kb test test-win32 test-e2e dist build bench fuzz clean

build:
	bash scripts/build.sh

# Quorvin.exe under Wine against a demo server; without a display, a walk-through into build-win32/walkthrough/.
run:
	bash scripts/run.sh

# The knowledge base and its synchronisation on the command line (quorvin-kb, quorvin-server).
demo-kb:
	bash scripts/demo-kb.sh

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
