# Run by cpack once it has made the Debian packages (CPACK_POST_BUILD_SCRIPTS): each debug package
# (<package>-dbgsym, a .ddeb) is written again as Debian's own are. CMake 3.25 lists its files in
# md5sums by the absolute paths of cpack's staging folder, which no installed system has, and gives
# it no /usr/share/doc/<package>-dbgsym: Debian's is a link to the folder of the package it
# belongs to (and depends on at the same version), whose copyright file and changelog cover it.
# The debug files are data, read by debuggers, not run.
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "/([^/_]+)-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(package ${CMAKE_MATCH_1})
  set(tree ${ddeb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${ddeb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE debug_files LIST_DIRECTORIES false ${tree}/usr/lib/debug/*.debug)
  if(NOT debug_files)
    message(FATAL_ERROR "${ddeb} holds no debug file")
  endif()
  file(CHMOD ${debug_files} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${package} ${tree}/usr/share/doc/${package}-dbgsym SYMBOLIC)
  set(md5sums "")
  list(SORT debug_files)
  foreach(debug_file IN LISTS debug_files)
    file(MD5 ${debug_file} sum)
    file(RELATIVE_PATH path ${tree} ${debug_file})
    string(APPEND md5sums "${sum}  ${path}\n")
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${ddeb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
