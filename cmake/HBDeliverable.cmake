# HBDeliverable.cmake: one shared library per deliverable, OBJECT libraries for the
# platform layer, and one GoogleTest executable per deliverable.
#
#   hb_add_deliverable(NAME HBFoundation BUNDLE_ID hollbeck.HBFoundation LINKS ...)
#   hb_add_platform_library(NAME HBPlatformRuntime DELIVERABLE HBFoundation LINKS ...)
#   hb_sources(<target> files...)      sources of a library, listed one by one
#   hb_tests(<deliverable> files...)   test sources, gathered into <deliverable>Tests
#   hb_finish_deliverable(<deliverable>) makes the test executable (call once, last)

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
endfunction()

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
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS ${deliverable} TIMEOUT 120)
endfunction()
