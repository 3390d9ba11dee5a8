# HBTestFolderLabels.cmake: run by ctest after a test executable's tests are discovered (see
# hb_label_tests_by_folder). Input: HB_LABEL_TESTS (the discovered names), HB_LABEL_DELIVERABLE
# and HB_FOLDER_OF_<suite>.<test> (the folders whose test files define that test).
foreach(hb_test IN LISTS HB_LABEL_TESTS)
  # Names look like Suite.Test, Prefix/Suite.Test/param or Suite.Test<type>: the suite is the
  # last part before the first dot that is not a number, the test ends before a / or <.
  string(REGEX MATCH "^[^.]*" hb_suite "${hb_test}")
  string(REGEX REPLACE "/[0-9]+$" "" hb_suite "${hb_suite}")
  string(REGEX REPLACE "^.*/" "" hb_suite "${hb_suite}")
  string(REGEX REPLACE "^[^.]*[.]" "" hb_name "${hb_test}")
  string(REGEX REPLACE "[/<].*$" "" hb_name "${hb_name}")
  if(DEFINED HB_FOLDER_OF_${hb_suite}.${hb_name})
    set(hb_labels ${HB_LABEL_DELIVERABLE} ${HB_FOLDER_OF_${hb_suite}.${hb_name}})
    list(REMOVE_DUPLICATES hb_labels)
    set_tests_properties("${hb_test}" PROPERTIES LABELS "${hb_labels}")
  endif()
endforeach()
