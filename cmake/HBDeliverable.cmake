# HBDeliverable.cmake: one shared library per deliverable, OBJECT libraries for the
# platform layer, and one GoogleTest executable per deliverable.
#
#   hb_add_deliverable(NAME HBFoundation BUNDLE_ID hollbeck.HBFoundation LINKS ...)
#   hb_add_platform_library(NAME HBPlatformRuntime DELIVERABLE HBFoundation LINKS ...)
#   hb_sources(<target> files...)      sources of a library, listed one by one
#   hb_tests(<deliverable> files...)   test sources, gathered into <deliverable>Tests
#   hb_finish_deliverable(<deliverable>) makes the test executable (call once, last)
#
# A deliverable's Resources/ folder is its bundle: installed as share/<NAME>/Resources, and
# in the build tree listed in ${CMAKE_BINARY_DIR}/HBBundleLocations.plist (identifier →
# source Resources/ folder), which NSBundle reads beside the library folder, so tests and
# ./run need no install.

set(HB_SOURCE_ROOTS ${CMAKE_SOURCE_DIR}/Frameworks ${CMAKE_SOURCE_DIR}/Orvane)

# The precompiled header: Qt's string classes, the std headers nearly every source includes,
# the object runtime, and (for code above the runtime) the core Foundation classes. Nearly all
# of a source's compile time is spent parsing these; the runtime and the core classes add
# little to what QString alone costs.
set(HB_PCH_STD <algorithm> <atomic> <cstdint> <functional> <memory> <mutex> <unordered_map>
               <vector> <QByteArray> <QHash> <QString> <QStringList>)
# Named relative to the include root, not by absolute path, so that the generated header
# reads the same in every clone and ccache (with its base folder) can reuse the compiled one.
set(HB_PCH_RUNTIME
    [["HBFoundation/Platform/Runtime/NSClass.h"]]
    [["HBFoundation/Platform/Runtime/NSObject.h"]]
    [["HBFoundation/Platform/Runtime/Ref.h"]])
set(HB_PCH_FOUNDATION
    [["HBFoundation/Platform/Foundation/NSArray.h"]]
    [["HBFoundation/Platform/Foundation/NSDictionary.h"]]
    [["HBFoundation/Platform/Foundation/NSError.h"]]
    [["HBFoundation/Platform/Foundation/NSException.h"]]
    [["HBFoundation/Platform/Foundation/NSNumber.h"]]
    [["HBFoundation/Platform/Foundation/NSString.h"]])

# hb_precompile(<target> <level>): gives the target the precompiled header of its layer:
# STD (the dispatch core), RUNTIME (the runtime itself), FOUNDATION (everything above), TESTS
# (FOUNDATION and GoogleTest). A layer's header never holds a higher layer's headers, so a
# platform folder still cannot use what it may not include.
function(hb_precompile target level)
  if(NOT HB_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers ${HB_PCH_STD})
  if(level MATCHES "^(RUNTIME|FOUNDATION|TESTS)$")
    list(APPEND headers ${HB_PCH_RUNTIME})
  endif()
  if(level MATCHES "^(FOUNDATION|TESTS)$")
    list(APPEND headers ${HB_PCH_FOUNDATION})
  endif()
  if(level STREQUAL "TESTS")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(hb_add_deliverable)
  cmake_parse_arguments(A "" "NAME;BUNDLE_ID" "LINKS" ${ARGN})
  add_library(${A_NAME} SHARED)
  target_include_directories(${A_NAME} PUBLIC ${HB_SOURCE_ROOTS})
  target_compile_definitions(${A_NAME} PRIVATE HB_BUNDLE_IDENTIFIER="${A_BUNDLE_ID}")
  target_link_options(${A_NAME} PRIVATE -Wl,--no-undefined)
  hb_precompile(${A_NAME} FOUNDATION)
  target_link_libraries(${A_NAME} PUBLIC ${A_LINKS})
  set_property(TARGET ${A_NAME} PROPERTY HB_BUNDLE_ID ${A_BUNDLE_ID})
  set_property(GLOBAL APPEND PROPERTY HB_DELIVERABLES ${A_NAME})
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Resources)
    set_property(GLOBAL APPEND PROPERTY HB_BUNDLE_LOCATIONS "${A_BUNDLE_ID}|${CMAKE_CURRENT_SOURCE_DIR}/Resources")
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Resources/ DESTINATION share/${A_NAME}/Resources)
  endif()
endfunction()

# Writes HBBundleLocations.plist once every deliverable is known (deferred to the end of the
# top directory). file(GENERATE) rewrites it only when its text changes.
function(hb_write_bundle_locations)
  get_property(locations GLOBAL PROPERTY HB_BUNDLE_LOCATIONS)
  set(entries "")
  foreach(location ${locations})
    string(REPLACE "|" ";" parts "${location}")
    list(GET parts 0 identifier)
    list(GET parts 1 folder)
    foreach(text identifier folder)
      string(REPLACE "&" "&amp;" ${text} "${${text}}")
      string(REPLACE "<" "&lt;" ${text} "${${text}}")
      string(REPLACE ">" "&gt;" ${text} "${${text}}")
    endforeach()
    string(APPEND entries "\t<key>${identifier}</key>\n\t<string>${folder}</string>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/HBBundleLocations.plist CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
${entries}</dict>
</plist>
")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL hb_write_bundle_locations)

# A platform folder compiled as an OBJECT library and linked into its deliverable.
function(hb_add_platform_library)
  cmake_parse_arguments(A "" "NAME;DELIVERABLE" "LINKS" ${ARGN})
  add_library(${A_NAME} OBJECT)
  target_include_directories(${A_NAME} PUBLIC ${HB_SOURCE_ROOTS})
  get_property(bundle TARGET ${A_DELIVERABLE} PROPERTY HB_BUNDLE_ID)
  target_compile_definitions(${A_NAME} PRIVATE HB_BUNDLE_IDENTIFIER="${bundle}")
  target_link_libraries(${A_NAME} PUBLIC ${A_LINKS})
  target_sources(${A_DELIVERABLE} PRIVATE $<TARGET_OBJECTS:${A_NAME}>)
  target_link_libraries(${A_DELIVERABLE} PUBLIC ${A_LINKS})
endfunction()

function(hb_sources target)
  target_sources(${target} PRIVATE ${ARGN})
endfunction()

function(hb_tests deliverable)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY HB_TESTS_${deliverable} ${abs})
  endforeach()
endfunction()

function(hb_finish_deliverable deliverable)
  if(NOT HB_BUILD_TESTS)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY HB_TESTS_${deliverable})
  if(NOT tests)
    return()
  endif()
  set(exe ${deliverable}Tests)
  add_executable(${exe} ${tests})
  target_link_libraries(${exe} PRIVATE ${deliverable} HBTestSupport GTest::gtest GTest::gmock)
  # Test bundles (small string tables and resources) are read from the source tree.
  target_compile_definitions(${exe} PRIVATE HB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  hb_precompile(${exe} TESTS)
  if(NOT HB_UNITY_BUILD_TESTS)
    set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF)
  endif()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS ${deliverable} TIMEOUT 120)
  hb_label_tests_by_folder(${deliverable} ${exe} ${tests})
endfunction()

# Labels each discovered test with the folder its test file lives in (<Folder>/Tests/x.cpp:
# "Dispatch" for Platform/Dispatch/Tests), beside the deliverable's label, so that
# `ctest -L Dispatch` runs one folder's tests of the one executable. The test names of each
# file are read here; a script run after discovery (at ctest time) sets the labels on the
# tests it finds. A test whose name is not found keeps the deliverable's label only.
function(hb_label_tests_by_folder deliverable exe)
  set(map "")
  foreach(file ${ARGN})
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(dirName ${dir} NAME)
    if(NOT dirName STREQUAL "Tests")
      continue()
    endif()
    get_filename_component(folder ${dir} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    file(READ ${file} text)
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])TEST(_F|_P)?[ \t\r\n]*[(][ \t\r\n]*[A-Za-z0-9_]+[ \t\r\n]*,[ \t\r\n]*[A-Za-z0-9_]+"
           found "${text}")
    foreach(match ${found})
      string(REGEX REPLACE ".*[(][ \t\r\n]*([A-Za-z0-9_]+)[ \t\r\n]*,[ \t\r\n]*([A-Za-z0-9_]+)$" "\\1.\\2" key "${match}")
      string(REGEX REPLACE "(^|\\.)DISABLED_" "\\1" key "${key}")
      string(APPEND map "list(APPEND HB_FOLDER_OF_${key} ${folder})\n")
    endforeach()
  endforeach()
  # Written at configure time, read by ctest after the discovery of ${exe}'s tests.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_folder_labels.cmake)
  file(WRITE ${script}.new
       "${map}set(HB_LABEL_TESTS \"\${${exe}_TESTS}\")\n"
       "set(HB_LABEL_DELIVERABLE ${deliverable})\n"
       "include(${CMAKE_SOURCE_DIR}/cmake/HBTestFolderLabels.cmake)\n")
  file(COPY_FILE ${script}.new ${script} ONLY_IF_DIFFERENT)
  file(REMOVE ${script}.new)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
