# Where `cmake --install` and the Debian package put the programs, and the
# helpers the programs' folders use to install themselves.

# The installed program folder: the executables, the string tables and help
# files the agent looks for beside its executable, and the simulated host's
# libraries (a host installation copies them from its own program folder).
# A folder of its own below <prefix>/lib keeps them out of the dynamic
# linker's search.
set(CORVIMO_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/corvimo)

# Installed files and the folders made for them are writable by their owner
# only, whatever the umask of the one who installs: the agent loads no code
# from a place others may write.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CORVIMO_INSTALL_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The activation file names the agent program by its installed path, in
# quotes; a quote, a backslash or a line break in the prefix cannot stand
# there. Such a prefix is refused before anything is installed.
install(CODE [[
  if(CMAKE_INSTALL_PREFIX MATCHES "[\"\\\n]")
    message(FATAL_ERROR "The prefix ${CMAKE_INSTALL_PREFIX} holds a quote, a backslash or a line break, "
                        "which the agent's activation file cannot name")
  endif()
]])

# corvimo_install_program(<target>)
# The program into the program folder and a relative link to it into
# <prefix>/bin, so it runs from the PATH while it still finds its files
# beside its real path. The link is made in the build tree and installed as
# a link.
function(corvimo_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CORVIMO_INSTALL_PROGRAM_DIR})
  file(RELATIVE_PATH to_program /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CORVIMO_INSTALL_PROGRAM_DIR}/${target})
  set(link ${CMAKE_BINARY_DIR}/install-links/${target})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install-links)
  file(CREATE_LINK ${to_program} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# corvimo_install_manual_page(<page.N>)
# A manual page of the current folder into share/man/manN, compressed at
# build time as Debian ships them: gzip at its best, without name or time
# stamp, so a rebuild gives the same file. Its target is
# corvimo_manual_page_<page.N with "-" and "." as "_">.
function(corvimo_install_manual_page page)
  string(REGEX MATCH "[0-9]$" section ${page})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
                     COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${compressed}
                     DEPENDS ${source}
                     COMMENT "Compressing the manual page ${page}"
                     VERBATIM)
  string(MAKE_C_IDENTIFIER ${page} id)
  add_custom_target(corvimo_manual_page_${id} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          PERMISSIONS ${CORVIMO_INSTALL_FILE_PERMISSIONS})
endfunction()
