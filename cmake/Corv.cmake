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

# corv_library(NAME [DIRS dir...] [SOURCES file...] [DEPS target...] [PRIVATE_DEPS target...])
# A static library from SOURCES, or from every .cpp/.c in the listed directories (default: the
# current one). Include roots: a lib6 module sees only lib6/ ("Base/LogSys.h"); the game's
# libraries see lib6/ and src/ ("Ai/Graph.h", "GameMap.h"), so lib6 can never include a game header.
function(corv_library name)
    cmake_parse_arguments(A "" "" "DIRS;SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    set(srcs ${A_SOURCES})
    if(NOT A_SOURCES)
        if(NOT A_DIRS)
            set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
        endif()
        foreach(d ${A_DIRS})
            file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
            list(APPEND srcs ${s})
        endforeach()
    endif()
    list(SORT srcs)
    add_library(${name} STATIC ${srcs})
    if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/lib6(/|$)")
        target_include_directories(${name} PUBLIC ${CORV_ROOT}/lib6)
        set_property(GLOBAL APPEND PROPERTY CORV_LIB6_MODULES ${name})
    else()
        target_include_directories(${name} PUBLIC ${CORV_ROOT}/lib6 ${CORV_ROOT}/src)
    endif()
    target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# corv_src_library([DEPS target...] [PRIVATE_DEPS target...]) — the library of a folder of src/:
# src/<Folder>/ builds corv_<folder> (the folder's name in lower case) from every .cpp in it. One
# folder is one library and one layer; what a folder may include is what its library links
# (scripts/check_layers.sh reads that from the link file that src/CMakeLists.txt writes).
function(corv_src_library)
    cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    string(TOLOWER "corv_${folder}" name)
    corv_library(${name} DEPS ${A_DEPS} PRIVATE_DEPS ${A_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY CORV_SRC_LIBRARIES ${name})
    set_property(TARGET ${name} PROPERTY CORV_FOLDER ${folder})
endfunction()

# corv_link_closure(TARGET OUT) — every target and library TARGET links, directly or through
# other targets (PUBLIC and INTERFACE dependencies, and PRIVATE ones of static libraries).
function(corv_link_closure target out)
    set(seen)
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo t)
        if(t IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${t})
        if(TARGET ${t})
            get_target_property(aliased ${t} ALIASED_TARGET)
            if(aliased)
                list(APPEND todo ${aliased})
                continue()
            endif()
            get_target_property(type ${t} TYPE)
            set(deps)
            get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
            if(iface)
                list(APPEND deps ${iface})
            endif()
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(direct ${t} LINK_LIBRARIES)
                if(direct)
                    list(APPEND deps ${direct})
                endif()
            endif()
            foreach(d ${deps})
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
                if(NOT d MATCHES "^\\$<")
                    list(APPEND todo ${d})
                endif()
            endforeach()
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# corv_forbid_links(TARGET FORBIDDEN...) — configuration fails when TARGET reaches one of the
# FORBIDDEN targets through its link dependencies: keeps a lower layer from pulling in a higher
# one or the media layer.
function(corv_forbid_links target)
    if(NOT TARGET ${target})
        return()
    endif()
    corv_link_closure(${target} closure)
    foreach(f ${ARGN})
        if(f IN_LIST closure)
            message(FATAL_ERROR "${target} must not link ${f} (layering); it links: ${closure}")
        endif()
    endforeach()
endfunction()

# corv_test(NAME LIBS lib... [SOURCES ...] [LABELS ...] [BASELIB]) — a GoogleTest executable from
# the .cpp files of the current directory (or SOURCES), registered with CTest test by test.
# BASELIB: the base library's memory manager and file table are set up around all its tests.
function(corv_test name)
    cmake_parse_arguments(A "BASELIB" "" "LIBS;SOURCES;LABELS" ${ARGN})
    if(NOT A_SOURCES)
        file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${name} PRIVATE ${CORV_ROOT}/tests)
    # The environment comes from tests/support/TestEnv.cpp (gtest_discover_tests cannot pass a
    # list of variables); a test program carries one label, its own name unless LABELS gives one.
    target_sources(${name} PRIVATE ${CORV_ROOT}/tests/support/TestEnv.cpp)
    if(A_BASELIB)
        target_sources(${name} PRIVATE ${CORV_ROOT}/tests/support/BaseLibEnvironment.cpp)
    endif()
    target_compile_definitions(${name} PRIVATE CORV_TEST_DATA_DIR="${CORV_DATA_DIR}"
                                               CORV_TEST_XDG_DIR="${CMAKE_BINARY_DIR}/test-xdg")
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
