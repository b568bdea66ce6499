# The licence: LICENSE at the root is the one place that names the copyright holder and the terms.
# The DLL's version resource, the Debian copyright file and the release's archives take them from
# there, so a new year or holder is written once.
#   WMP_COPYRIGHT         "2026 Watermark Preview Project" (years and holder, as Debian writes them)
#   WMP_COPYRIGHT_NOTICE  "Copyright (c) 2026 Watermark Preview Project"
#   WMP_LICENSE_NAME      MIT
#   WMP_LICENSE_DEBIAN    the licence's text as a Debian copyright file's paragraph body
set(WMP_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                             ${WMP_LICENSE_FILE})
file(STRINGS ${WMP_LICENSE_FILE} licence_lines)
list(GET licence_lines 0 licence_title)
if(NOT licence_title STREQUAL "MIT License")
  message(FATAL_ERROR "LICENSE does not start with \"MIT License\"")
endif()
set(WMP_LICENSE_NAME MIT)
set(WMP_COPYRIGHT_NOTICE "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(WMP_COPYRIGHT_NOTICE "${line}")
    set(WMP_COPYRIGHT "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(NOT WMP_COPYRIGHT_NOTICE)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) YEARS HOLDER\" line")
endif()
# Debian's format: the text indented by one space, an empty line as " .". The title and the
# copyright line stay out: the paragraph's License and Copyright fields carry them.
file(READ ${WMP_LICENSE_FILE} licence_text)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence_text "${licence_text}")
string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " WMP_LICENSE_DEBIAN " ${licence_text}")
