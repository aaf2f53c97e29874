# Run by CPack once the files are staged and before they are packed: every
# mode in the Debian package set here rather than left to the umask of
# whoever builds it, so that the package is the same byte for byte at any
# umask, and lintian finds the folders as Debian wants them. Files are
# installed with their modes already (install() gives each one); folders are
# made with the builder's umask. (The ar members' own modes are set once the
# package is made: package_members.cmake.)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path "${CPACK_TEMPORARY_DIRECTORY}" ${staged})
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
        file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
