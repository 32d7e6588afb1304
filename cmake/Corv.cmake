# Helpers shared by every module's CMakeLists.txt.

# Adds every direct subdirectory of DIR that has a CMakeLists.txt (sorted, so the order is stable),
# and DIR itself when it has one.
function(corv_add_subdirs dir)
    set(base ${CORV_ROOT}/${dir})
    if(EXISTS ${base}/CMakeLists.txt)
        add_subdirectory(${base} ${CMAKE_BINARY_DIR}/${dir})
        return()
    endif()
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${base} ${base}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
            add_subdirectory(${base}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
        endif()
    endforeach()
endfunction()

# corv_library(NAME [DIRS dir...] [DEPS target...] [PRIVATE_DEPS target...])
# A static library from every .cpp/.c in the listed directories (default: the current one).
# Include roots are lib6/ and src/ so headers are included as "Base/LogSys.h", "Ai/Graph.h".
function(corv_library name)
    cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
    if(NOT A_DIRS)
        set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(srcs)
    foreach(d ${A_DIRS})
        file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
        list(APPEND srcs ${s})
    endforeach()
    list(SORT srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CORV_ROOT}/lib6 ${CORV_ROOT}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads PRIVATE ${A_PRIVATE_DEPS})
    if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/lib6/")
        set_property(GLOBAL APPEND PROPERTY CORV_LIB6_MODULES ${name})
    endif()
endfunction()

# corv_test(NAME LIBS lib... [SOURCES ...] [LABELS ...]) — a GoogleTest executable from the
# .cpp files of the current directory (or SOURCES), registered with CTest test by test.
function(corv_test name)
    cmake_parse_arguments(A "" "" "LIBS;SOURCES;LABELS" ${ARGN})
    if(NOT A_SOURCES)
        file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${name} PRIVATE ${CORV_ROOT}/tests)
    # The environment comes from tests/support/TestEnv.cpp (gtest_discover_tests cannot pass a
    # list of variables); a test program carries one label, its own name unless LABELS gives one.
    target_sources(${name} PRIVATE ${CORV_ROOT}/tests/support/TestEnv.cpp)
    target_compile_definitions(${name} PRIVATE CORV_TEST_DATA_DIR="${CORV_DATA_DIR}")
    if(A_LABELS)
        list(GET A_LABELS 0 label)
    else()
        set(label ${name})
    endif()
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${label}
        DISCOVERY_TIMEOUT 60)
endfunction()

# corv_fuzz(NAME SOURCE src LIBS lib...) — a libFuzzer target named fuzz_NAME, written to
# <build>/fuzz/bin where scripts/fuzz.sh finds it; its seed corpus lives in fuzz/corpus/NAME.
function(corv_fuzz name)
    cmake_parse_arguments(A "" "SOURCE" "LIBS" ${ARGN})
    add_executable(fuzz_${name} ${A_SOURCE})
    target_link_libraries(fuzz_${name} PRIVATE ${A_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
endfunction()

# corv_bench(NAME SOURCES ... LIBS ...) — a Google Benchmark executable.
function(corv_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
endfunction()
