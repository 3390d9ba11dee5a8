# CheckPlatformIncludes.cmake: fails when platform-layer code includes anything of the HB
# layer, or when a platform folder includes a folder it must not (run as a test, -P script).
#
# Inside Frameworks/<Deliverable>/Platform/ the includes run one way:
#   Dispatch/   nothing else of Platform/
#   Runtime/    Dispatch/
#   Foundation/ Runtime/, Dispatch/          (System/ sits beside it)
#   RunLoop/    Runtime/, Dispatch/, Foundation/
#   ObjectGraph/, Graphics/  Runtime/, Foundation/, Dispatch/, RunLoop/
#   Testing/ and every Tests/ folder: any Platform/ folder
# Third-party headers (<...>) are always allowed.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "call with -DROOT=<source dir>")
endif()

set(allowed_Dispatch "Dispatch")
set(allowed_Runtime "Runtime;Dispatch")
set(allowed_Foundation "Foundation;Runtime;Dispatch;System")
set(allowed_System "System;Foundation;Runtime;Dispatch")
set(allowed_RunLoop "RunLoop;Foundation;Runtime;Dispatch;System")
set(allowed_ObjectGraph "ObjectGraph;RunLoop;Foundation;Runtime;Dispatch;System")
set(allowed_Graphics "Graphics;RunLoop;Foundation;Runtime;Dispatch;System")
set(allowed_Testing "Testing;ObjectGraph;Graphics;RunLoop;Foundation;Runtime;Dispatch;System")

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${ROOT}/Frameworks/*/Platform/*.h" "${ROOT}/Frameworks/*/Platform/*.cpp")
set(failures "")
foreach(path ${sources})
  string(REGEX MATCH "Frameworks/([^/]+)/Platform/([^/]+)/" _ "${path}")
  set(deliverable "${CMAKE_MATCH_1}")
  set(folder "${CMAKE_MATCH_2}")
  if(path MATCHES "/Tests/")
    set(folder "Testing")  # tests of a platform folder may use any platform folder
  endif()
  if(NOT DEFINED allowed_${folder})
    # A folder without a rule (the toolkit's, for one) may include its own deliverable's
    # and HBFoundation's platform folders.
    set(allowed_${folder} "*")
  endif()
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(included "${CMAKE_MATCH_1}")
    if(NOT included MATCHES "^(HBFoundation|${deliverable})/Platform/([^/]+)/")
      list(APPEND failures "${path}: ${included} is outside the platform layer")
      continue()
    endif()
    set(target_folder "${CMAKE_MATCH_2}")
    if(NOT allowed_${folder} STREQUAL "*" AND NOT target_folder IN_LIST allowed_${folder})
      list(APPEND failures "${path}: Platform/${folder} may not include Platform/${target_folder}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Platform include rules broken:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "Platform include rules hold in ${count} files")
