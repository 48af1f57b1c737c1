# Read by CPack before it packs: every time inside the package (the ar
# members, the gzip headers, each file in the archives) is the date of the
# changelog's newest entry, as dpkg-buildpackage takes it, so that two builds
# of one tree pack the same bytes. A SOURCE_DATE_EPOCH set by the builder wins.
# Expects CPACK_VELKARI_CHANGELOG.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_VELKARI_CHANGELOG}" -STimestamp
                  OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT timestamp MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the package's date: dpkg-parsechangelog (Debian package dpkg-dev) "
                        "could not read ${CPACK_VELKARI_CHANGELOG}: ${status} ${error}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${timestamp}")
endif()
