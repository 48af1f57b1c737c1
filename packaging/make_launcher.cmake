# Writes the launcher at install time, with the folders of this install: the
# prefix is known for certain only now (cmake --install --prefix, CPack).
# Expects VELKARI_LAUNCHER_IN, VELKARI_WORK_DIR and the GNUInstallDirs
# relative folders VELKARI_BINDIR, VELKARI_LIBEXECDIR and VELKARI_DATADIR.

function(velkari_full_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# A single-quoted shell word: any quote inside is closed, escaped and reopened.
function(velkari_shell_word out text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

velkari_full_dir(libexec_dir "${VELKARI_LIBEXECDIR}")
velkari_full_dir(data_dir "${VELKARI_DATADIR}")
velkari_full_dir(bin_dir "${VELKARI_BINDIR}")
velkari_shell_word(VELKARI_GAME "${libexec_dir}/velkari/velkari")
velkari_shell_word(VELKARI_IMAGES "${data_dir}/velkari")

# One file per destination, so that installs into different places side by
# side never hand each other their launcher.
string(MD5 destination "$ENV{DESTDIR}${bin_dir}")
set(launcher "${VELKARI_WORK_DIR}/launcher-${destination}/velkari")
configure_file("${VELKARI_LAUNCHER_IN}" "${launcher}" @ONLY)
file(INSTALL "${launcher}" DESTINATION "${bin_dir}" TYPE PROGRAM)
