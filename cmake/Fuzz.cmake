# The fuzzing build (MIRELO_FUZZ=ON, scripts/fuzz.sh): everything compiled here carries
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation, so the
# libraries the targets in fuzz/ link are checked as closely as the targets themselves.
# Only clang has libFuzzer; the build dir is a separate one configured with clang++.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIRELO_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++-14)")
endif()
set(MIRELO_SANITIZERS "-fsanitize=address,undefined")
# Undefined behaviour ends the run like a crash, so a fuzzer keeps the input that caused it.
add_compile_options(${MIRELO_SANITIZERS} -fsanitize=fuzzer-no-link
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
add_link_options(${MIRELO_SANITIZERS})
