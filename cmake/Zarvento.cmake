# Helpers every folder uses, so that a folder's CMakeLists.txt says only what it holds.
include(GoogleTest)

# zv_library(<name> SOURCES ... [DEPS ...]) -> static library target zv_<name>.
# Headers are included from the repository root: #include "platform/db/Session.h".
function(zv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(zv_${name} STATIC ${ARG_SOURCES})
  target_include_directories(zv_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  if(ARG_DEPS)
    target_link_libraries(zv_${name} PUBLIC ${ARG_DEPS})
  endif()
  zv_use_library_pch(zv_${name} ${name} "${ARG_DEPS}")
endfunction()

# Precompiled headers of the libraries: most of a library source's compile time goes to the standard
# library and the platform headers it includes, parsed again in each of the 800 sources. Four tiers
# of cmake/pch/, each built once and reused by every library of its tier: Standard (the standard
# library), Data (with platform/db and platform/data), Ui (with the forms, controls and grids of
# platform/ui) and Forms (with shell's routines and common form). A library takes the highest tier
# that its own layer and its dependencies reach, so no source sees the headers of a layer above its
# own. All libraries compile with the same flags, which a reused header needs (GCC refuses one built
# with other code generation flags: -Winvalid-pch, an error here). A GCC compile that loads one is
# given -fpch-preprocess, with which the compiler cache hashes the precompiled header it names (the
# launcher sets the sloppiness the cache needs, CMakeLists.txt). The C sources of a library get none.
# GCC's Release and MinSizeRel builds go without (see zv_pch_skip: at -O3 the warnings it lists come
# back in dozens of sources); -DZV_PCH=ON or OFF decides for any build.
set(zv_pch_default ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  set(zv_pch_default OFF)
endif()
option(ZV_PCH "Precompile the headers most library sources include" ${zv_pch_default})
set(ZV_PCH_TIERS Standard Data Ui Forms)
# The libraries whose layer starts a tier, by tier number.
set(ZV_PCH_LAYER_data 1)
set(ZV_PCH_LAYER_ui 2)
set(ZV_PCH_LAYER_forms 3)
function(zv_use_library_pch target name deps)
  set(tier 0)
  if(DEFINED ZV_PCH_LAYER_${name})
    set(tier ${ZV_PCH_LAYER_${name}})
  endif()
  string(REGEX MATCHALL "zv_[A-Za-z0-9_]+" dep_names "${deps}")
  foreach(dep IN LISTS dep_names)
    if(TARGET ${dep})
      get_target_property(dep_tier ${dep} ZV_PCH_TIER)
      if(dep_tier AND dep_tier GREATER tier)
        set(tier ${dep_tier})
      endif()
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY ZV_PCH_TIER ${tier})
  if(NOT ZV_PCH)
    return()
  endif()
  list(GET ZV_PCH_TIERS ${tier} header)
  string(TOLOWER "zv_pch_${header}" host)
  if(NOT TARGET ${host})
    add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_unit.cpp)
    target_include_directories(${host} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    # Named from the include path, not by its absolute path, so that the header CMake writes to
    # include it reads the same in every clone and the compiler cache reuses its compile.
    target_precompile_headers(${host} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:\"cmake/pch/${header}.h\">")
    zv_pch_host(${host})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
  zv_pch_preprocess(${target})
endfunction()

# zv_pch_skip(<source>...): sources of the folder compiled without their library's precompiled header
# by GCC. GCC 12 keeps no #pragma GCC diagnostic of a precompiled header, so the warnings that
# libstdc++ turns off around its own inline code (-Warray-bounds and -Wstringop-overread on the
# char_traits copies behind "text" + std::string, GCC's false positives) come back wherever that code is
# inlined into a source; such a source is listed in its folder's CMakeLists.txt and parses its headers
# as before, with every warning it had.
function(zv_pch_skip)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# clang writes the dates of the headers into a precompiled header unless told not to, and the compiler
# cache, which hashes that file for every source that loads it, would then find none of them again.
function(zv_pch_preprocess target)
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<COMPILE_LANGUAGE:CXX>>:-fpch-preprocess>
    "$<$<AND:$<CXX_COMPILER_ID:Clang>,$<COMPILE_LANGUAGE:CXX>>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

# The target that builds a precompiled header is not given -fpch-preprocess: the compiler cache
# preprocesses that compile to hash it, and with the flag GCC's preprocessor takes the header's
# previous build, still beside it in the build folder, in place of the headers it is made from, so
# that a header changed since would not change the hash and the cache would hand the previous build
# back. (Its one source that loads the header then goes uncached: it is a line long.)
function(zv_pch_host target)
  target_compile_options(${target} PRIVATE
    "$<$<AND:$<CXX_COMPILER_ID:Clang>,$<COMPILE_LANGUAGE:CXX>>:SHELL:-Xclang -fno-pch-timestamp>")
  # The precompiled header itself is always made here, never taken from the compiler cache: one made
  # in another checkout names that checkout's headers, and a source compiled with it here meets each
  # of them again under this checkout's path, which #pragma once takes for another file
  # ("redefinition"). The sources compiled with it are still cached, keyed by its content.
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER "")
endfunction()

# zv_module_library(<name> ...): a module area, or the module's composition root. Its objects are linked
# whole into the module, as every unit of the original is part of it; registrations do not depend on
# it, they run from each area's entry, called by the composition root at load.
function(zv_module_library name)
  zv_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZV_MODULE_LIBRARIES zv_${name})
endfunction()

# ZV_SOURCE_DIR and ZV_BINARY_DIR in a test or benchmark program: calls into one small library that
# holds the two paths, so that the programs' own objects do not depend on where the tree was cloned
# and a fresh clone elsewhere (CI's) reuses them from the compiler cache.
# DECLARED: the target's precompiled header declares the two functions; a forced include of their
# declarations ahead of it would keep the compiler from using the precompiled header at all.
function(zv_use_tree_paths target)
  cmake_parse_arguments(ARG "DECLARED" "" "" ${ARGN})
  if(NOT TARGET zv_tree_paths)
    set(src ${PROJECT_BINARY_DIR}/generated/tree_paths.cpp)
    file(WRITE ${src}.in
      "const char* zv_source_dir() { return \"@PROJECT_SOURCE_DIR@\"; }\n"
      "const char* zv_binary_dir() { return \"@PROJECT_BINARY_DIR@\"; }\n")
    configure_file(${src}.in ${src} @ONLY)
    add_library(zv_tree_paths STATIC ${src})
  endif()
  target_link_libraries(${target} PRIVATE zv_tree_paths)
  target_compile_definitions(${target} PRIVATE "ZV_SOURCE_DIR=zv_source_dir()" "ZV_BINARY_DIR=zv_binary_dir()")
  if(NOT ARG_DECLARED)
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/tree_paths.h)
  endif()
endfunction()

# One precompiled header for every test program: GoogleTest, the standard library and the most
# included platform and database headers (tests/support/Precompiled.h), parsed once instead of in
# each of the several hundred test sources. It is built by a program of its own, compiled as every
# test program is (an executable's -fPIE, the same definitions), so that each of them can reuse it;
# GCC refuses a precompiled header built with other code generation flags (-Winvalid-pch, an error
# here). Off unless asked for: with GCC 12 loading the 150 MB header cost a test source about as much
# CPU as parsing its headers did (less user time, three times the system time), so the build was no
# faster with it; -DZV_TEST_PCH=ON measures it again on another machine or compiler.
option(ZV_TEST_PCH "Precompile the headers every test program includes" OFF)
function(zv_use_test_pch target)
  if(NOT ZV_TEST_PCH)
    zv_use_tree_paths(${target})
    return()
  endif()
  if(NOT TARGET zv_test_pch)
    add_executable(zv_test_pch ${PROJECT_SOURCE_DIR}/cmake/test_pch_unit.cpp)
    target_include_directories(zv_test_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(zv_test_pch PRIVATE GTest::gtest_main)
    target_compile_options(zv_test_pch PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
    zv_use_tree_paths(zv_test_pch DECLARED)
    target_precompile_headers(zv_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/Precompiled.h)
    zv_pch_host(zv_test_pch)
  endif()
  zv_use_tree_paths(${target} DECLARED)
  target_precompile_headers(${target} REUSE_FROM zv_test_pch)
  zv_pch_preprocess(${target})
endfunction()

# Test sources are compiled several to a unit (ZV_TEST_UNITY_BATCH of them; 1 compiles each on its
# own): most of a test source's compile time goes to the form and platform headers it includes,
# parsed once per unit instead of once per source. A program's sources, from all of its groups, are
# gathered and written into units at the end of the folder that made the program. The units include
# the sources by paths relative to the build folder, not absolute ones (CMake's own UNITY_BUILD writes
# those), so that a fresh clone built in its build/ hashes them alike and reuses the objects from the
# compiler cache. A source whose file-local names clash with another's of its unit is marked
# SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt and compiled on its own. A source named by
# several groups of one program goes in once.
set(ZV_TEST_UNITY_BATCH 16 CACHE STRING "Test sources compiled together in one unit (1: each on its own)")
function(zv_test_units target)
  get_target_property(done ${target} ZV_TEST_UNITS)
  get_target_property(pending ${target} ZV_TEST_PENDING)
  foreach(var done pending)
    if(NOT ${var})
      set(${var})
    endif()
  endforeach()
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(abs IN_LIST done)
      continue()
    endif()
    list(APPEND done ${abs})
    get_source_file_property(alone ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(ZV_TEST_UNITY_BATCH LESS_EQUAL 1 OR alone OR NOT abs MATCHES "\\.(cpp|cc|cxx)$")
      target_sources(${target} PRIVATE ${abs})
      # It keeps its place in the count, so that marking one source leaves the other units as they were
      # (and in the compiler cache).
      list(APPEND pending "-")
    else()
      list(APPEND pending ${abs})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY ZV_TEST_UNITS "${done}")
  set_property(TARGET ${target} PROPERTY ZV_TEST_PENDING "${pending}")
  get_target_property(written ${target} ZV_TEST_WRITTEN)
  if(written)
    # A group added from a later folder than the program's own: its sources get units of their own.
    zv_test_write_units(${target})
  endif()
endfunction()

function(zv_test_write_units target)
  get_target_property(pending ${target} ZV_TEST_PENDING)
  get_target_property(dir ${target} ZV_TEST_UNIT_DIR)
  get_target_property(index ${target} ZV_TEST_UNIT_COUNT)
  set(batch)
  set(count 0)
  foreach(abs IN LISTS pending)
    if(NOT abs STREQUAL "-")
      file(RELATIVE_PATH rel ${dir} ${abs})
      string(APPEND batch "#include \"${rel}\"\n")
    endif()
    math(EXPR count "${count} + 1")
    if(count EQUAL ZV_TEST_UNITY_BATCH)
      if(batch)
        zv_test_unit_write(${target} ${dir}/${target}_${index}.cpp "${batch}")
      endif()
      set(batch)
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(batch)
    zv_test_unit_write(${target} ${dir}/${target}_${index}.cpp "${batch}")
    math(EXPR index "${index} + 1")
  endif()
  set_property(TARGET ${target} PROPERTY ZV_TEST_UNIT_COUNT ${index})
  set_property(TARGET ${target} PROPERTY ZV_TEST_PENDING "")
  set_property(TARGET ${target} PROPERTY ZV_TEST_WRITTEN TRUE)
endfunction()

function(zv_test_unit_write target file content)
  # Written only when its content changes, so that reconfiguring rebuilds nothing.
  file(CONFIGURE OUTPUT ${file} CONTENT "// Made by zv_test: test sources compiled as one unit.\n${content}" @ONLY)
  target_sources(${target} PRIVATE ${file})
endfunction()

# zv_test(<name> [IN <program>] SOURCES ... [DEPS ...] [TIMEOUT seconds] [COST n] [LABELS ...]) -> a
# GoogleTest program whose tests CTest discovers and lists one by one; each test may run TIMEOUT
# seconds (300 unless given). COST starts the long ones first; LABELS lets a run pick them out or
# leave them out.
# IN puts the sources into the area's one program test_<program> (made by the first zv_test naming
# it) instead of a program of their own: linking the area's libraries once and starting one binary
# costs less than doing it for each group of sources. Every group of a program must give it the same
# TIMEOUT, COST and LABELS, since they apply to all of its tests; a group whose test suite has the
# name of another group's suite of another fixture keeps a program of its own (GoogleTest fails both).
function(zv_test name)
  cmake_parse_arguments(ARG "" "IN;TIMEOUT;COST" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(extra)
  if(ARG_COST)
    list(APPEND extra COST ${ARG_COST})
  endif()
  if(ARG_LABELS)
    list(APPEND extra LABELS "${ARG_LABELS}")
  endif()
  set(program ${name})
  if(ARG_IN)
    set(program ${ARG_IN})
  endif()
  set(target test_${program})
  set(settings "TIMEOUT;${ARG_TIMEOUT};${extra}")
  if(ARG_IN AND TARGET ${target})
    get_target_property(made ${target} ZV_TEST_SETTINGS)
    if(NOT made STREQUAL settings)
      message(FATAL_ERROR "zv_test(${name} IN ${program}): its TIMEOUT, COST and LABELS (${settings}) "
        "differ from those test_${program} was made with (${made}); give it a program of its own")
    endif()
    zv_test_units(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS})
    return()
  endif()
  add_executable(${target})
  set_target_properties(${target} PROPERTIES ZV_TEST_UNIT_DIR ${CMAKE_CURRENT_BINARY_DIR}/unity
    ZV_TEST_UNIT_COUNT 0)
  zv_test_units(${target} ${ARG_SOURCES})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_test_write_units [[${target}]])")
  # The test programs need not be fast, only correct: -O1 costs them a sixth less compile CPU than
  # the libraries' -O2, and the libraries under test keep the code generation they ship with.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
  # GCC takes a source included into a unit for a header, and warns of a fixture in an anonymous
  # namespace as a base of the tests' classes, which is how every test source declares its own.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_property(TARGET ${target} PROPERTY ZV_TEST_SETTINGS "${settings}")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  zv_use_test_pch(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${extra})
endfunction()

# zv_bench(<name> SOURCES ... [DEPS ...]) -> a Google Benchmark program, built but never run by CTest.
function(zv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  zv_use_tree_paths(bench_${name})
endfunction()

# The module: libzarvento_entrada.so, every module area linked whole, only ZV_EXPORT symbols visible.
function(zv_define_module)
  get_property(areas GLOBAL PROPERTY ZV_MODULE_LIBRARIES)
  if(NOT areas)
    # No module area yet: the library is built from an empty unit so that the host can load it.
    set(stub ${PROJECT_BINARY_DIR}/generated/module_empty.cpp)
    file(WRITE ${stub} "// The module has no areas yet.\n")
    add_library(zarvento_entrada SHARED ${stub})
  else()
    # Every object of every area goes in (not only those the linker would pull from an archive);
    # the archives are linked as well, for their dependencies, and add nothing twice.
    add_library(zarvento_entrada SHARED ${PROJECT_SOURCE_DIR}/cmake/module_unit.cpp)
    set(deps)
    foreach(area IN LISTS areas)
      target_sources(zarvento_entrada PRIVATE $<TARGET_OBJECTS:${area}>)
      get_target_property(area_deps ${area} LINK_LIBRARIES)
      foreach(dep IN LISTS area_deps)
        set(is_area FALSE)
        foreach(other IN LISTS areas)
          string(FIND "${dep}" "${other}" at)
          if(NOT at EQUAL -1)
            set(is_area TRUE)
          endif()
        endforeach()
        if(NOT is_area)
          list(APPEND deps ${dep})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    target_link_libraries(zarvento_entrada PRIVATE ${deps})
  endif()
  target_link_options(zarvento_entrada PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  set_target_properties(zarvento_entrada PROPERTIES OUTPUT_NAME zarvento_entrada
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
