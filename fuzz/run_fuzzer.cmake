# Runs a fuzzer for a bounded time over a fresh corpus: the seeds matching SEED_PATTERN under
# SEEDS (for the BMP reader the shared BMP files, when present) and every crash input kept in
# CRASHERS, so a fixed crash stays fixed. The corpus is a copy in the build directory because
# libFuzzer writes the inputs it finds into it.
set(corpus ${WORK}/corpus)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${corpus} ${WORK}/artifacts)
if(IS_DIRECTORY ${SEEDS})
  if(NOT SEED_PATTERN)
    set(SEED_PATTERN "*.bmp")
  endif()
  file(GLOB_RECURSE seeds ${SEEDS}/${SEED_PATTERN})
  file(COPY ${seeds} DESTINATION ${corpus})
else()
  message(STATUS "no seeds at ${SEEDS}: fuzzing from crash inputs and scratch only")
endif()
file(GLOB crashers LIST_DIRECTORIES false ${CRASHERS}/*)
list(FILTER crashers EXCLUDE REGEX "README")
if(crashers)
  file(COPY ${crashers} DESTINATION ${corpus})
endif()
# The memory limit is the reader's: the harness keeps one decoded picture at a time (at most 256
# MiB), and AddressSanitizer's quarantine of freed blocks is kept small, so that a picture freed
# just before the next one is decoded does not count twice.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=quarantine_size_mb=16
          ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=512 -timeout=10
          -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${corpus}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer failed (${result}); the input is in ${WORK}/artifacts")
endif()
