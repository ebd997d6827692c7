#!/usr/bin/env bash
# Installs what is missing, builds Telvox with its tests and runs every test
# through CTest, then the same tests under AddressSanitizer and UBSan.
# Exits non-zero on any failure and names the step that failed.
# Works from an unpacked source tarball as well as from a checkout: nothing
# here needs version control tools.
set -Eeuo pipefail
cd "$(dirname "$0")"

step="starting"
trap 'status=$?; echo "test.sh: FAILED while ${step} (exit status ${status})" >&2' ERR

step="installing the Debian packages (scripts/install-deps.sh test)"
./scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# The project's own C++ sources, wherever they lie, but not the build trees
# or hidden folders.
sources() {
    find . \( -path './build*' -o -path './.*' -o -path './out' \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print0
}

step="checking the formatting of the sources against .clang-format"
sources | xargs -0 -r clang-format --dry-run --Werror

# Qt Test's QTRY_* macros report to Qt Test, not to GoogleTest: inside a
# GoogleTest test a failing QTRY_ check returns early and the test passes.
step="looking for QTRY_ macros in tests/ (use ASSERT_TRUE(QTest::qWaitFor(...)) instead)"
if grep -rn --include='*.cpp' --include='*.h' 'QTRY_' tests/; then
    echo "test.sh: tests/ uses QTRY_ macros, whose failures GoogleTest never sees." >&2
    false
fi

export QT_QPA_PLATFORM=offscreen

step="configuring the debug build (cmake --preset debug)"
cmake --preset debug -DTELVOX_WERROR=$werror >/dev/null
step="building the debug build"
cmake --build --preset debug -j "$jobs"
# Runs ctest; in CI, where every real end (iaxmodem, root for a second user)
# is there, a test that skipped for want of one counts as failed: it proved
# nothing.
run_ctest() {
    local log=build/ctest-$1.log
    ctest --preset "$1" -j "$jobs" 2>&1 | tee "$log"
    if [ "${CI:-}" = "true" ] && grep -q '^The following tests did not run:' "$log"; then
        echo "test.sh: tests were skipped (see above); in CI that is a failure." >&2
        false
    fi
}

step="running the tests of the debug build (ctest --preset debug)"
run_ctest debug

# Static checks of the product's sources with the curated list in .clang-tidy.
step="running clang-tidy on src/"
tidy_log=build/clang-tidy.log
if ! run-clang-tidy -p build/debug -quiet -j "$jobs" "$PWD/src/.*\.cpp$" >"$tidy_log" 2>&1; then
    grep -E -A3 'error:' "$tidy_log" || tail -n 40 "$tidy_log"
    echo "clang-tidy found problems (full log: $tidy_log)" >&2
    false
fi

if [ "${TELVOX_SKIP_SANITIZERS:-}" != "1" ]; then
    step="configuring the sanitizer build (cmake --preset asan-ubsan)"
    cmake --preset asan-ubsan -DTELVOX_WERROR=$werror >/dev/null
    step="building the sanitizer build"
    cmake --build --preset asan-ubsan -j "$jobs"
    step="running the tests under AddressSanitizer and UBSan (ctest --preset asan-ubsan)"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_ctest asan-ubsan
fi

trap - ERR
echo "test.sh: all checks passed."
