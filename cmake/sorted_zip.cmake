# Run by cpack once it has made the ZIP (CPACK_POST_BUILD_SCRIPTS): the ZIP is written again with
# its members sorted and stamped with the release's time alone (sorted_zip.py says why).
find_program(WMP_PYTHON NAMES python3)
if(NOT WMP_PYTHON)
  message(FATAL_ERROR "python3 not found: it writes the ZIP reproducibly (apt-get install python3)")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND ${WMP_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/sorted_zip.py ${package}
                            $ENV{SOURCE_DATE_EPOCH} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
