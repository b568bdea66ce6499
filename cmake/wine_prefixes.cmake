# Wine prefixes of the Windows build's own tests, in the build tree: a locale, a display
# resolution or a registry change that must not reach the other tests gets a prefix of its own.
# Each is derived from the prefix the tests run in (tools/private-wine-prefix.sh: it shares that
# prefix's system DLLs) by a fixture before the first test that needs it, and removed when the
# last of them is done.
#
#   wmp_private_wine_prefix(<name> <prefix-variable> <fixture-variable> [DPI <dpi>])
#
# sets <prefix-variable> to the prefix's folder (a test passes it as ${WMP_WINE_PREFIX_VARIABLE} in
# its ENVIRONMENT) and <fixture-variable> to the fixture's name (the test's FIXTURES_REQUIRED). With
# DPI the prefix's display resolution is that many pixels per inch. A name is made once however
# often it is asked for.
# The variable that names the prefix to the build's Wine: the arm64 runner (tools/wine-arm64) has
# one of its own, since the test command exports WINEPREFIX for the amd64 Wine's suite.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(WMP_WINE_PREFIX_VARIABLE WMP_ARM64_WINE_PREFIX)
  set(wmp_prefix_scripts_environment "WMP_WINE_PREFIX_VARIABLE=WMP_ARM64_WINE_PREFIX"
                                     "WMP_WINE=${PROJECT_SOURCE_DIR}/tools/wine-arm64")
else()
  set(WMP_WINE_PREFIX_VARIABLE WINEPREFIX)
  set(wmp_prefix_scripts_environment "")
endif()

function(wmp_private_wine_prefix name prefix_variable fixture_variable)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "DPI" "")
  set(prefix ${PROJECT_BINARY_DIR}/wine-prefix-${name})
  string(REPLACE "-" "_" fixture wine_prefix_${name})
  get_property(made GLOBAL PROPERTY WMP_WINE_PREFIX_FIXTURES)
  if(NOT fixture IN_LIST made)
    if(arg_DPI)
      set(make sh ${PROJECT_SOURCE_DIR}/tools/wine-prefix-at-dpi.sh ${prefix} ${arg_DPI})
    else()
      set(make sh ${PROJECT_SOURCE_DIR}/tools/private-wine-prefix.sh ${prefix})
    endif()
    add_test(NAME ${fixture}_setup COMMAND ${make})
    add_test(NAME ${fixture}_cleanup
      COMMAND sh ${PROJECT_SOURCE_DIR}/tools/remove-wine-prefix.sh ${prefix})
    set_tests_properties(${fixture}_setup PROPERTIES FIXTURES_SETUP ${fixture})
    set_tests_properties(${fixture}_cleanup PROPERTIES FIXTURES_CLEANUP ${fixture})
    if(wmp_prefix_scripts_environment)
      set_tests_properties(${fixture}_setup ${fixture}_cleanup PROPERTIES
        ENVIRONMENT "${wmp_prefix_scripts_environment}")
    endif()
    set_property(GLOBAL APPEND PROPERTY WMP_WINE_PREFIX_FIXTURES ${fixture})
  endif()
  set(${prefix_variable} ${prefix} PARENT_SCOPE)
  set(${fixture_variable} ${fixture} PARENT_SCOPE)
endfunction()

# The prefix at a display resolution, shared by every test at that resolution.
function(wmp_wine_prefix_at_dpi dpi prefix_variable fixture_variable)
  wmp_private_wine_prefix(dpi${dpi} prefix fixture DPI ${dpi})
  set(${prefix_variable} ${prefix} PARENT_SCOPE)
  set(${fixture_variable} ${fixture} PARENT_SCOPE)
endfunction()
