# SPDX-License-Identifier: GPL-3.0-or-later
# vantrel_install_gzipped(FILE DESTINATION): installs FILE, from the sources or
# the build tree, gzipped as DESTINATION/NAME.gz, where Debian wants manual
# pages and changelogs. gzip -n leaves out the file's name and time, so the
# same sources give the same package.
function(vantrel_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name}
    COMMAND gzip -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name}
    DEPENDS ${file}
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination})
endfunction()
