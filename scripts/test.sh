#!/usr/bin/env bash
# Builds every test (unit, view and end-to-end) with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs them all but the benchmarks.
# Every process the tests start (the application, its helper) writes its memory findings
# to build-asan/sanitizer/ and ends at its first undefined behaviour; the run fails when
# any test fails or any finding was written.
# Extra arguments go to ctest (e.g. -R e2e/ScreenChurn).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
bash "$root/scripts/install-deps.sh"

# Everything compiles unoptimised: under the sanitizers -O1 cost a library unit half as
# much again as -O0, and the tests spend their time in Qt, the GL driver and waiting on
# other processes, not in our code. Line tables (-g1) and frame pointers keep the
# reports readable at a fraction of the cost of full debug information.
# GCC's flow analysis reports uninitialised reads that cannot happen once the
# sanitizers' checks are woven in (empty optionals compared); the optimised build
# keeps that warning as an error.
# Of the undefined-behaviour checks, three cost about as much compile time as all the
# others together and find nothing AddressSanitizer misses here: a null pointer that is
# used faults and ASan reports it, a pointer arithmetic overflow matters when the pointer
# is read (ASan checks the access), and x86 loads misaligned data correctly. The checks
# ASan cannot stand in for stay: signed overflow, shifts, bounds, bool and enum loads,
# float casts, missing returns, unreachable code, dynamic types. GCC leaves the float
# cast check (a number too large for the integer it becomes) out of "undefined", so it
# is named on its own.
# No precompiled header here: where most of a unit's time goes to instrumented code
# generation, loading the 200 MB header (page faults, system time) cost about what
# parsing Qt's headers again costs, and building it held up the first units.
# The tests' own code (everything under tests/) gets no line tables: they cost a fifth
# of a test unit's compile time, and a report's frames there still name their functions,
# while the libraries' frames, where the faults the tests look for lie, keep their lines.
sanitizers="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize=null,alignment,pointer-overflow"
flags="-O0 -g1 -fno-omit-frame-pointer $sanitizers -Wno-maybe-uninitialized"
# The application keeps its QML engine and windows for the whole process, and the
# engine refers to what it holds from a heap of its own that the leak checker
# cannot scan (Qt is built without frame pointers, so such reports cannot all be
# told apart by their stacks). Where the application runs (the end-to-end tests)
# or a test draws through a QML engine (the Quick Test runner included; on Xvfb
# the GL driver's compiled shaders add allocations from code no module names),
# only memory errors and undefined behaviour count, not leaks. The same goes for the
# test against a private calendar service, whose client library's worker threads keep
# GLib allocations past the test's end (their stacks end inside GLib). The build gives
# these tests the leak checker off, so one ctest run starts them all, the longest first.
leaksUnchecked='^(e2e/|Platform/CalendarStore/EdsCalendarStorePrivate$|Orvane_Effects/(DummyNotchScreenshot|OutlineShadow|LayerBlur|MaskAndShadeEffects|DrawnGlyphs)Test$|Orvane_NotchViews/(NotchView|LiveActivities)QuickTest$|Orvane_Onboarding/Onboarding(Chain|Views)Test$|Orvane/.*Quick(Tests|Gallery)$|Orvane_(Hardware/HardwareScenario|LockScreen/LockController|SettingsWindow/SettingsWindow|Status/FocusManager)Test$)'
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_LIBRARY_TYPE=SHARED \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_C_FLAGS_DEBUG="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
  -DORVANE_PRECOMPILED_HEADERS=OFF -DORVANE_TEST_CXX_FLAGS=-g0 \
  -DORVANE_TESTS_WITHOUT_LEAK_CHECK="$leaksUnchecked" >/dev/null
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

reports="$build/sanitizer"
rm -rf "$reports"
mkdir -p "$reports"
# The libraries are shared here, and the test-keyed installer builds carry their own
# build of the installer in place of the library's, which ASan reports as a second
# definition of its globals; the static builds link one or the other.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:detect_stack_use_after_return=0:detect_odr_violation=0"
# Where the address checks are built in too, the undefined-behaviour checks write to the
# error stream whatever log_path says, where no one looks once the test passes: a finding
# ends the process instead, so the test that meets it fails, with the report in its output.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize-undefined.supp"
# Tests that measure the process's resident size skip that check here.
export ORVANE_SANITIZED=1
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"

status=0
cd "$build"
# Most tests wait on the application, its helper, a bus or a virtual display more than
# they compute, and an end-to-end scene takes two of ctest's slots: with one slot per core
# a two-core machine ran the scenes one at a time. Four slots at least keep it busy.
jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
if ((jobs < 4)); then jobs=4; fi
ctest --output-on-failure --parallel "$jobs" -LE benchmark "$@" || status=$?

# A sanitizer creates its report file when it starts to write, and a process killed at
# that moment leaves the file empty. An empty file holds nothing a fault could be found
# from: it is named, but it does not fail the run.
findings=0
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    if [[ ! -s "$report" ]]; then
      echo "==== $report is empty: no finding"
      continue
    fi
    echo "==== $report"
    cat "$report"
    findings=1
  done
fi
if ((findings)); then
  echo "sanitizers reported findings (above)" >&2
  status=1
fi
exit "$status"
