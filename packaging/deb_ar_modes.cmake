# Run by CPack after it packs the .deb: CPack gives the package's three ar
# members the modes of the files it wrote them from, which follow the
# builder's umask. Each becomes 0644, as dpkg-deb writes them.
# Expects CPACK_PACKAGE_FILES.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" deb_size)
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/ar_mode" "100644  ")
  # After the 8-byte magic, each member is a 60-byte header (name 16, date 12,
  # owner 6, group 6, mode 8, size 10, "`\n") and its data, padded to even.
  set(header 8)
  while(header LESS deb_size)
    file(READ "${deb}" fields OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${fields}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    string(SUBSTRING "${fields}" 58 1 magic)
    if(NOT magic STREQUAL "`" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${header}")
    endif()
    math(EXPR mode_at "${header} + 40")
    execute_process(COMMAND dd "of=${deb}" bs=1 seek=${mode_at} conv=notrunc status=none
                    INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/ar_mode" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${deb}: could not set the mode of the ar member at byte ${header}: ${status}")
    endif()
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
