# Wine prefixes at a given display resolution, for the Windows build's tests: one prefix per
# resolution in the build tree, made by a test fixture before the first test that needs it.
#
#   wmp_wine_prefix_at_dpi(<dpi> <prefix-variable> <fixture-variable>)
#
# sets <prefix-variable> to the prefix's folder (a test passes it as WINEPREFIX in its
# ENVIRONMENT) and <fixture-variable> to the fixture's name (the test's FIXTURES_REQUIRED).
function(wmp_wine_prefix_at_dpi dpi prefix_variable fixture_variable)
  set(prefix ${CMAKE_BINARY_DIR}/wine-prefix-dpi${dpi})
  set(fixture wine_prefix_dpi${dpi})
  get_property(made GLOBAL PROPERTY WMP_WINE_PREFIX_FIXTURES)
  if(NOT fixture IN_LIST made)
    add_test(NAME ${fixture}_setup
      COMMAND sh ${CMAKE_SOURCE_DIR}/tools/wine-prefix-at-dpi.sh ${prefix} ${dpi})
    set_tests_properties(${fixture}_setup PROPERTIES FIXTURES_SETUP ${fixture})
    # The prefix's wineserver goes when its tests are done.
    add_test(NAME ${fixture}_cleanup COMMAND sh -c "wineserver -k >/dev/null 2>&1; exit 0")
    set_tests_properties(${fixture}_cleanup PROPERTIES FIXTURES_CLEANUP ${fixture}
                                                       ENVIRONMENT "WINEPREFIX=${prefix}")
    set_property(GLOBAL APPEND PROPERTY WMP_WINE_PREFIX_FIXTURES ${fixture})
  endif()
  set(${prefix_variable} ${prefix} PARENT_SCOPE)
  set(${fixture_variable} ${fixture} PARENT_SCOPE)
endfunction()
