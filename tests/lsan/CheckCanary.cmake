# Runs the canary with the pass's sanitizer options and the project's suppression file.
# Usage: cmake -DCANARY=<program> -DSUPPRESSIONS=<file> -P CheckCanary.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env
                        "LSAN_OPTIONS=$ENV{LSAN_OPTIONS}:suppressions=${SUPPRESSIONS}" ${CANARY}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(expected
    "Direct leak of 123 byte\\(s\\) in 1 object\\(s\\)"
    "in CLeakCanary::SlotLoseBytes\\(\\)"
    # Nothing else: what the libraries leak themselves is suppressed.
    "SUMMARY: AddressSanitizer: 123 byte\\(s\\) leaked in 1 allocation\\(s\\)")
set(missing)
foreach(pattern IN LISTS expected)
    if(NOT output MATCHES "${pattern}")
        list(APPEND missing "${pattern}")
    endif()
endforeach()
if(status EQUAL 0)
    list(APPEND missing "a failing exit status")
endif()
if(missing)
    message(FATAL_ERROR "The canary's leak was not reported as expected (exit status ${status}); "
                        "missing: ${missing}. The pass runs with the sanitizer options of "
                        "scripts/test.\n${output}")
endif()
message(STATUS "LeakSanitizer reported the canary's leak (exit status ${status})")
