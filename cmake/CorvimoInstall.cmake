# Where `cmake --install` and the Debian package put the programs, and the
# helpers the programs' folders use to install themselves.

# The installed program folder: the executables, the string tables and help
# files the agent looks for beside its executable, and the simulated host's
# libraries (a host installation copies them from its own program folder).
# A folder of its own below <prefix>/lib keeps them out of the dynamic
# linker's search.
set(CORVIMO_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/corvimo)

# Installed files are root's and writable by their owner only (the agent
# loads no code from a folder others may write); folders made on the way get
# the same modes whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CORVIMO_INSTALL_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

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

# corvimo_compress(<source> <compressed>)
# Compresses a file at build time as Debian ships documentation: gzip at its
# best, without name or time stamp, so a rebuild gives the same file. The
# compressed file names must differ across the project.
function(corvimo_compress source compressed)
  get_filename_component(folder ${compressed} DIRECTORY)
  get_filename_component(name ${compressed} NAME)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${source} ${compressed}
                     DEPENDS ${source}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  string(MAKE_C_IDENTIFIER ${name} id)
  add_custom_target(corvimo_compress_${id} ALL DEPENDS ${compressed})
endfunction()

# corvimo_install_manual_page(<page.N>)
# A manual page of the current folder, compressed, into share/man/manN.
function(corvimo_install_manual_page page)
  string(REGEX MATCH "[0-9]$" section ${page})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  corvimo_compress(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          PERMISSIONS ${CORVIMO_INSTALL_FILE_PERMISSIONS})
endfunction()
