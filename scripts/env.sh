# Shared by the build scripts: compiler cache settings that let a fresh clone in
# another folder reuse the cache, and the sanitizer options of the test runs.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPILERCHECK=content
# The three builds together need far more than the cache's default 5 GB; with
# less, each build evicts the objects of the one before and a second run
# recompiles nearly everything.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
# intercept_tls_get_addr=0: the leak checker otherwise records a bogus dynamic
# TLS range for the OpenGL driver's libraries and crashes scanning it at exit.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The suppressions cover only libraries that are not built with ThreadSanitizer.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/scripts/tsan.supp"
# VEK_JOBS lets several builds share one machine without running it out of memory.
jobs=${VEK_JOBS:-$(nproc)}
