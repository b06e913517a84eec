# Helpers shared by every folder's CMakeLists.txt.

# tessavo_qt_tools(<target>)
# Runs moc only for targets with a Q_OBJECT (or Q_GADGET) in their sources and
# rcc only for targets with a .qrc file: the Qt code generators cost a step per
# target otherwise. The functions below call it; a target made with plain
# add_executable/add_library calls it itself.
function(tessavo_qt_tools target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(moc OFF)
  set(rcc OFF)
  foreach(src IN LISTS srcs)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    if(src MATCHES "\\.qrc$")
      set(rcc ON)
    elseif(NOT moc AND src MATCHES "\\.(h|hpp|cpp)$" AND EXISTS ${src})
      file(STRINGS ${src} hits REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
      if(hits)
        set(moc ON)
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${moc} AUTORCC ${rcc})
endfunction()

# With TESSAVO_PCH: targets that precompile the headers nearly every file
# includes, with the libraries' compile options and with the tests' (a test
# adds -fPIC, as Qt's own targets do, so that all tests share one kind of
# code); every library and every test reuses one. A file then reads those
# headers whether it includes them or not, so each library takes only what
# its folder may read anyway (the layer test judges what every object read):
# the widgets only in app/, platform/ui and the forms/ folders, Qt's GUI
# module elsewhere, and the standard headers alone where a source uses one of
# the words Qt's headers make their own ("slots", "signals", "emit":
# model3d's hash table has slots). The build without it (the default preset)
# checks the includes of every file.
set(TESSAVO_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
  <thread> <unordered_map> <utility> <vector>)
set(TESSAVO_PCH_WITHOUT_QT tessavo_model3d)
function(tessavo_precompiled_header_donors)
  set(dummy ${PROJECT_BINARY_DIR}/tessavo_pch_donor.cpp)
  # Written only when its text changes (as every file generated here): a
  # source rewritten by each configure is compiled again, and what links
  # it is linked again, though nothing changed.
  file(CONFIGURE OUTPUT ${dummy} CONTENT "// only the precompiled headers are made from this target\n" @ONLY)
  add_library(tessavo_pch_libraries_std STATIC ${dummy})
  target_precompile_headers(tessavo_pch_libraries_std PRIVATE ${TESSAVO_PCH_STD_HEADERS})
  add_library(tessavo_pch_libraries_gui STATIC ${dummy})
  target_link_libraries(tessavo_pch_libraries_gui PRIVATE Qt6::Gui)
  target_precompile_headers(tessavo_pch_libraries_gui PRIVATE ${TESSAVO_PCH_STD_HEADERS} <QtCore> <QtGui>)
  add_library(tessavo_pch_libraries_widgets STATIC ${dummy})
  target_link_libraries(tessavo_pch_libraries_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(tessavo_pch_libraries_widgets PRIVATE ${TESSAVO_PCH_STD_HEADERS} <QtCore> <QtGui> <QtWidgets>)
  if(BUILD_TESTING OR TESSAVO_BENCH)
    find_package(GTest REQUIRED)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/tessavo_pch_tests.cpp CONTENT "int main() { return 0; }\n" @ONLY)
    add_executable(tessavo_pch_tests ${PROJECT_BINARY_DIR}/tessavo_pch_tests.cpp)
    target_compile_options(tessavo_pch_tests PRIVATE -fPIC)
    target_link_libraries(tessavo_pch_tests PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_precompile_headers(tessavo_pch_tests PRIVATE ${TESSAVO_PCH_STD_HEADERS} <QtCore> <QtGui> <QtWidgets>
                              <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endfunction()

# tessavo_library(<name> [DEPS <targets>...])
# A static library from every .cpp/.h below the calling folder (recursively),
# named tessavo_<name>. Headers are included from the project root:
#   #include "geometry/Punkt.h"
function(tessavo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  set(has_cpp FALSE)
  foreach(src IN LISTS srcs)
    if(src MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    # A folder of headers alone (or whose first sources have not arrived
    # yet) still forms a library.
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tessavo_${name}_empty.cpp CONTENT "// no sources yet\n" @ONLY)
    list(APPEND srcs ${CMAKE_CURRENT_BINARY_DIR}/tessavo_${name}_empty.cpp)
  endif()
  add_library(tessavo_${name} STATIC ${srcs})
  target_include_directories(tessavo_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(tessavo_${name} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(tessavo_${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TESSAVO_LIBRARIES tessavo_${name})
  tessavo_qt_tools(tessavo_${name})
  if(TESSAVO_PCH)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(tessavo_${name} IN_LIST TESSAVO_PCH_WITHOUT_QT)
      target_precompile_headers(tessavo_${name} REUSE_FROM tessavo_pch_libraries_std)
    elseif(folder STREQUAL "app" OR folder STREQUAL "platform/ui" OR folder MATCHES "/forms$")
      target_precompile_headers(tessavo_${name} REUSE_FROM tessavo_pch_libraries_widgets)
    else()
      target_precompile_headers(tessavo_${name} REUSE_FROM tessavo_pch_libraries_gui)
    endif()
  endif()
endfunction()

# The sanitizers' options for every program of the build that runs under
# them: the tests (tessavo_test) and the fuzz targets' short runs, which
# scripts/test gives the options of sanitizer-options.env in the build folder,
# written here, one variable a line.
#
# The sanitizer runtime does not follow the C library's __tls_get_addr: the
# thread-local blocks of the modules loaded later (the GL driver and the
# compiler it uses) are blocks of the heap, and the leak checker finds them
# through each thread's own table of them, as it finds any block. Followed,
# the runtime of clang 14 takes a block that malloc placed 16 bytes into a
# page for one with a header of old C libraries, reads the allocator's chunk
# header as the block's address and size, and the leak checker's tracer then
# crashes reading that range at exit ("Tracer caught signal 11", after every
# test passed; now and then in the gl and gui programs, whose driver's
# blocks land there by chance). tests/support/leak_check_test.cpp puts such
# a block there on purpose and checks that leaks are still reported.
# Freed memory stays with the sanitizer's allocator rather than going back
# to the system every few seconds: handing it back page by page took the
# thread that happened to free a block (often the GUI thread, in the GL
# driver) for over a second on two busy cores, and a quarter of a window
# test's time went to the kernel for it.
set(TESSAVO_SANITIZER_OPTIONS
  "ASAN_OPTIONS=intercept_tls_get_addr=0:allocator_release_to_os_interval_ms=-1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
list(JOIN TESSAVO_SANITIZER_OPTIONS "\n" sanitizer_lines)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/sanitizer-options.env CONTENT "${sanitizer_lines}\n" @ONLY)

# tessavo_test(<name> LABEL unit|gl|net|gui SOURCES <files>... LIBS <targets>...
#              [MAIN gtest|qcore|qapp])
# One test program, one CTest entry. MAIN picks the main(): plain GoogleTest
# (default), a QCoreApplication around the tests (event loops, queued calls),
# or a QApplication (the default for label gui).
function(tessavo_test name)
  cmake_parse_arguments(T "" "LABEL;MAIN;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_MAIN)
    if(T_LABEL STREQUAL "gui")
      set(T_MAIN qapp)
    else()
      set(T_MAIN gtest)
    endif()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # While several people work in one tree, a test whose sources have not all
  # arrived yet is left out with a warning; scripts/test configures strictly.
  foreach(src IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      if(TESSAVO_STRICT)
        message(FATAL_ERROR "tessavo_test(${name}): missing source ${src}")
      endif()
      message(WARNING "tessavo_test(${name}): missing source ${src}, test left out")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  tessavo_qt_tools(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessavo_test_support GTest::gtest GTest::gmock)
  if(TESSAVO_PCH)
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM tessavo_pch_tests)
  endif()
  if(T_MAIN STREQUAL "gtest")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  elseif(T_MAIN STREQUAL "qcore")
    target_link_libraries(${name} PRIVATE tessavo_test_main_qcore)
  elseif(T_MAIN STREQUAL "qapp")
    target_link_libraries(${name} PRIVATE tessavo_test_main_qapp)
  else()
    message(FATAL_ERROR "tessavo_test: unknown MAIN ${T_MAIN}")
  endif()
  if(T_LABEL STREQUAL "gui")
    # Each window test on an X server of its own (tests/support/own-x-server).
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own-x-server $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # "tessavo_tests" builds every test and only what the tests need.
  if(NOT TARGET tessavo_tests)
    add_custom_target(tessavo_tests)
    if(TARGET tessavo_sample_tree)
      add_dependencies(tessavo_tests tessavo_sample_tree)
    endif()
  endif()
  add_dependencies(tessavo_tests ${name})
  # No shader disk cache for the GL driver: nothing of one run is kept for the
  # next, and nothing is written outside the tests' folders.
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TESSAVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};TESSAVO_SAMPLE_TREE=${TESSAVO_SAMPLE_TREE};${TESSAVO_SANITIZER_OPTIONS};MESA_SHADER_CACHE_DISABLE=true")
endfunction()

# tessavo_fuzz(<name> SOURCES <files>... LIBS <targets>...)
function(tessavo_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  tessavo_qt_tools(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # "tessavo_fuzz_targets" builds them all and only what they need.
  if(NOT TARGET tessavo_fuzz_targets)
    add_custom_target(tessavo_fuzz_targets)
  endif()
  add_dependencies(tessavo_fuzz_targets ${name})
endfunction()

# tessavo_bench(<name> SOURCES <files>... LIBS <targets>...)
# Benchmarks are plain programs that print their figures.
function(tessavo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  tessavo_qt_tools(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  if(TARGET benchmark::benchmark)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
endfunction()

# tessavo_add_subfolders([EXCLUDE <names>...])
# Adds every sub-folder of the calling folder that has a CMakeLists.txt, in
# name order, so that a new folder joins the build by itself.
function(tessavo_add_subfolders)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir IN LISTS dirs)
    get_filename_component(leaf ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt AND NOT leaf IN_LIST ARG_EXCLUDE)
      add_subdirectory(${leaf})
    endif()
  endforeach()
endfunction()
