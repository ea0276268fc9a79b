# QX_SANITIZE: AddressSanitizer + UndefinedBehaviorSanitizer (the CI build). QX_TSAN: ThreadSanitizer, for
# the tests that run load threads. QX_FUZZ: the libFuzzer targets of fuzz/ (clang only), with everything
# compiled for AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage. No two can share a
# build: each replaces the runtime the others need.
option(QX_TSAN "Build with ThreadSanitizer" OFF)
option(QX_FUZZ "Build the libFuzzer targets (clang; make fuzz)" OFF)
if((QX_SANITIZE AND QX_TSAN) OR (QX_FUZZ AND (QX_SANITIZE OR QX_TSAN)))
    message(FATAL_ERROR "QX_SANITIZE, QX_TSAN and QX_FUZZ exclude each other: configure one build directory each")
endif()
if(QX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QX_FUZZ needs clang for C and C++ (-DCMAKE_C_COMPILER=clang "
                            "-DCMAKE_CXX_COMPILER=clang++): libFuzzer comes with it")
    endif()
    # Coverage instrumentation everywhere; only the fuzz programs link libFuzzer itself (fuzz/CMakeLists.txt),
    # so that the other programs of the build (the venue builder that makes the seeds) still run.
    set(QX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${QX_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link -O1 -g)
    add_link_options(${QX_SANITIZER_FLAGS})
endif()
if(QX_SANITIZE)
    set(QX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${QX_SANITIZER_FLAGS} -O1)
    add_link_options(${QX_SANITIZER_FLAGS})
endif()
if(QX_TSAN)
    set(QX_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    add_compile_options(${QX_SANITIZER_FLAGS} -O1)
    add_link_options(${QX_SANITIZER_FLAGS})
endif()
if(QX_SANITIZE OR QX_TSAN)
    # What keeps the sanitized builds, CI's, short. Line tables only: the sanitizers' reports name file and line
    # from them, and full debug information made up a third or more of each file's compile time. The programs
    # are not position-independent: a position-independent test program spent half of its second-long start
    # relocating itself (each sanitized instrumented global carries relocations), and every test starts one.
    add_compile_options(-g1)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
