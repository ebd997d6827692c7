#!/usr/bin/env bash
# Installs what is missing, builds Telvox with its tests and runs every test
# through CTest, then the same tests under AddressSanitizer and UBSan.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# Formatting is part of the check: the sources must match .clang-format.
if command -v clang-format >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' 2>/dev/null | xargs -0 -r clang-format --dry-run --Werror
fi

export QT_QPA_PLATFORM=offscreen

cmake --preset debug -DTELVOX_WERROR=$werror >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# Static checks of the product's sources with the curated list in .clang-tidy.
tidy_log=build/clang-tidy.log
if ! run-clang-tidy -p build/debug -quiet -j "$jobs" "$PWD/src/.*\.cpp$" >"$tidy_log" 2>&1; then
    grep -E -A3 'error:' "$tidy_log" || tail -n 40 "$tidy_log"
    echo "clang-tidy found problems (full log: $tidy_log)" >&2
    exit 1
fi

if [ "${TELVOX_SKIP_SANITIZERS:-}" != "1" ]; then
    cmake --preset asan-ubsan -DTELVOX_WERROR=$werror >/dev/null
    cmake --build --preset asan-ubsan -j "$jobs"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan-ubsan -j "$jobs"
fi
