# Adds every direct subfolder of the current source folder that has a CMakeLists.txt, so a
# new part of the tree only needs a folder of its own. Arguments (EXCLUDE_FROM_ALL) go to each
# add_subdirectory().
function(halvo_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}" ${ARGN})
    endif()
  endforeach()
endfunction()
