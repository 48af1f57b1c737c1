# velkari_require_tools(WHAT WAY_OUT "tool package"...): every tool must be
# there, or the configuration stops naming the tool, its Debian package and
# the way to leave WHAT out, so that no test drops out of a run unnoticed.
function(velkari_require_tools what way_out)
  foreach(need IN LISTS ARGN)
    string(REPLACE " " ";" need ${need})
    list(GET need 0 tool)
    list(GET need 1 package)
    find_program(VELKARI_${tool}_PROGRAM ${tool})
    if(NOT VELKARI_${tool}_PROGRAM)
      message(FATAL_ERROR "${what} need ${tool} (Debian package ${package}): ${way_out}")
    endif()
  endforeach()
endfunction()
