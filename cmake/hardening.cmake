# Release hardening of the game and its module, as Debian builds its own
# packages: checked string and memory calls, stack canaries, a read-only
# relocation table bound at start, and a position-independent binary.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

set(velkari_hardened velkari velkari_dialogs velkari_board_rules velkari_sprite_rules velkari_game_rules
                     velkari_board velkari_sprites velkari_game velkari_frame_timer)
set_target_properties(${velkari_hardened} PROPERTIES POSITION_INDEPENDENT_CODE ON)
foreach(target ${velkari_hardened})
  target_compile_options(${target} PRIVATE -fstack-protector-strong)
  # The checked calls need an optimised build, and AddressSanitizer checks
  # the same calls itself.
  if(NOT VELKARI_SANITIZE)
    target_compile_options(${target} PRIVATE
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
endforeach()
target_link_options(velkari PRIVATE LINKER:-z,relro,-z,now)
target_link_options(velkari_dialogs PRIVATE LINKER:-z,relro,-z,now)
