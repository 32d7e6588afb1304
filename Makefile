# The two commands of the README: `make test` and `make run`. Both install what they need first.
JOBS  ?= $(shell nproc)
GEN   := -G Ninja $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
FUZZ_SECONDS ?= 5
LONG_FUZZ_SECONDS ?= 600

.PHONY: test run bench fuzz tsan soak deps release asan fuzz-build clean format preview install package
PREFIX ?= /usr/local

deps:
	@scripts/deps.sh

release: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_TESTS=OFF
	cmake --build build/release -j $(JOBS)

asan: deps
	cmake -S . -B build/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=address,undefined -DCORV_BENCH=OFF
	cmake --build build/asan -j $(JOBS)

fuzz-build: deps
	cmake -S . -B build/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DCORV_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)

# Whole suite under ASan+UBSan, every fuzz target briefly, CTest's summary last.
test: asan fuzz-build
	scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest -j $(JOBS) --output-on-failure --timeout 600

# Threads, locks and the log under ThreadSanitizer (tests labelled "tsan").
tsan: deps
	cmake -S . -B build/tsan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=thread -DCORV_BENCH=OFF
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest -L tsan -j $(JOBS) --output-on-failure
	scripts/soak.sh build/tsan 50

# 1000 whole self-play games (two to four computer players) under ASan+UBSan.
soak: asan
	scripts/soak.sh build/asan 1000

bench: release
	cmake -S . -B build/release -DCORV_BENCH=ON
	cmake --build build/release -j $(JOBS)
	@for b in build/release/bench/bin/*; do [ -x "$$b" ] && "$$b" || exit 1; done

fuzz: fuzz-build
	scripts/fuzz.sh build/fuzz $(LONG_FUZZ_SECONDS)

# PNG previews of the generated data (contact sheets, mock-up screens) in build/preview, and beside
# the mock-ups the board of a dealt four-player game as the game draws it (overview and close-up).
preview: deps
	cmake -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target data corvtool
	build/release/tools/datagen/datagen --out build/release/run --preview build/preview
	build/release/tools/corvtool/corvtool deal --players 4 --seed 1 build/preview/render_dealt.sav >/dev/null
	build/release/tools/corvtool/corvtool render build/preview/render_dealt.sav build/preview/render_overview.png \
	    --data build/release/run >/dev/null
	build/release/tools/corvtool/corvtool render build/preview/render_dealt.sav build/preview/render_closeup.png \
	    --zoom --data build/release/run >/dev/null

run: release
	scripts/run.sh build/release $(ARGS)

# The release build installed below PREFIX (bin/, share/corvellan/, the desktop entry, icons,
# metainfo, the manual page); `make package` makes the Debian package of it in build/release.
install: release
	cmake --install build/release --prefix $(PREFIX)

package: release
	cd build/release && cpack

format:
	find lib6 src programs tests bench fuzz tools starter cinebox -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
