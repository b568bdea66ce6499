# Wine prefixes of the Windows build's own tests, in the build tree. Each goes when the last test
# that needs it is done: a prefix is over a gigabyte.
#
#   wmp_wine_prefix_removed_after(<prefix> <fixture>)
#
# adds the fixture's cleanup, which removes the prefix; a test that makes the prefix itself names
# the fixture in its FIXTURES_REQUIRED.
function(wmp_wine_prefix_removed_after prefix fixture)
  add_test(NAME ${fixture}_cleanup
    COMMAND sh ${CMAKE_SOURCE_DIR}/tools/remove-wine-prefix.sh ${prefix})
  set_tests_properties(${fixture}_cleanup PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()

# Prefixes at a given display resolution: one per resolution, made by a test fixture before the
# first test that needs it.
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
    wmp_wine_prefix_removed_after(${prefix} ${fixture})
    set_property(GLOBAL APPEND PROPERTY WMP_WINE_PREFIX_FIXTURES ${fixture})
  endif()
  set(${prefix_variable} ${prefix} PARENT_SCOPE)
  set(${fixture_variable} ${fixture} PARENT_SCOPE)
endfunction()
