# Run by CPack on its staged install before it packs the .deb: the tree
# becomes what Debian expects of a game, whatever folders the build chose.
# Expects CPACK_VELKARI_BINDIR (the launcher's folder under the prefix),
# CPACK_VELKARI_COPYRIGHT, CPACK_VELKARI_CHANGELOG, CPACK_VELKARI_OVERRIDES
# (lintian's), CPACK_VELKARI_GAME_DIR (the game and its module, under the
# prefix) and CPACK_VELKARI_STRIP.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# A package in the games section keeps its games in /usr/games.
if(IS_ABSOLUTE "${CPACK_VELKARI_BINDIR}")
  set(bin "${CPACK_TEMPORARY_DIRECTORY}${CPACK_VELKARI_BINDIR}")
else()
  set(bin "${usr}/${CPACK_VELKARI_BINDIR}")
endif()
if(NOT bin STREQUAL "${usr}/games")
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${bin}/velkari" "${usr}/games/velkari")
  file(GLOB left "${bin}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin}")
  endif()
endif()

# Debian reads the licence from the copyright file, which holds it whole.
set(doc "${usr}/share/doc/velkari")
file(REMOVE "${doc}/LICENSE")
configure_file("${CPACK_VELKARI_COPYRIGHT}" "${doc}/copyright" COPYONLY)
# gzip -n: no name or time inside, so the same changelog packs the same bytes.
execute_process(COMMAND gzip -9n
                INPUT_FILE "${CPACK_VELKARI_CHANGELOG}" OUTPUT_FILE "${doc}/changelog.Debian.gz"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of ${CPACK_VELKARI_CHANGELOG} failed: ${status}")
endif()
configure_file("${CPACK_VELKARI_OVERRIDES}" "${usr}/share/lintian/overrides/velkari" COPYONLY)
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian.gz" "${usr}/share/lintian/overrides/velkari"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The compilers' notes go too, as Debian strips its own binaries.
file(GLOB binaries "${usr}/${CPACK_VELKARI_GAME_DIR}/*")
foreach(binary ${binaries})
  execute_process(COMMAND "${CPACK_VELKARI_STRIP}" --remove-section=.comment --remove-section=.note
                          "${binary}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip of ${binary} failed: ${status}")
  endif()
endforeach()

# Folders made by the install and here take the builder's umask; a package's
# are 0755 whatever it was.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
