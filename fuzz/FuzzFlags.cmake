# Flags of a fuzzing build: every target of the project gets coverage for libFuzzer and the
# address and undefined-behaviour checks; only the fuzz targets link libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KXMEMBER_FUZZ needs clang (configure with CC=clang CXX=clang++)")
endif()
target_compile_options(KXBuildFlags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                                              -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignore.txt)
target_link_options(KXBuildFlags INTERFACE -fsanitize=address,undefined)
