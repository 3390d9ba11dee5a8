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

function(hb_add_deliverable)
  cmake_parse_arguments(A "" "NAME;BUNDLE_ID" "LINKS" ${ARGN})
  add_library(${A_NAME} SHARED)
  target_include_directories(${A_NAME} PUBLIC ${HB_SOURCE_ROOTS})
  target_compile_definitions(${A_NAME} PRIVATE HB_BUNDLE_IDENTIFIER="${A_BUNDLE_ID}")
  target_link_options(${A_NAME} PRIVATE -Wl,--no-undefined)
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
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS ${deliverable} TIMEOUT 120)
endfunction()
