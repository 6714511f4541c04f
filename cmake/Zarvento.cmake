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
function(zv_use_tree_paths target)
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
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/tree_paths.h)
endfunction()

# zv_test(<name> SOURCES ... [DEPS ...] [TIMEOUT seconds] [COST n] [LABELS ...]) -> a GoogleTest
# program whose tests CTest discovers; each test may run TIMEOUT seconds (300 unless given). COST
# starts the long ones first; LABELS lets a run pick them out or leave them out.
function(zv_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "SOURCES;DEPS;LABELS" ${ARGN})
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
  add_executable(test_${name} ${ARG_SOURCES})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  zv_use_tree_paths(test_${name})
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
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
