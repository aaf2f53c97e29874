# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). Every date in
# the Debian package, the times of the files and folders in its two tarballs
# and of its ar members, is SOURCE_DATE_EPOCH, which CPack honours: as given
# by whoever builds the package, or else the time of the last commit of the
# sources, or outside a git checkout noon of the release date. So the same
# commit makes the same package, byte for byte, whenever it is built.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "")
    if(EXISTS "${CPACK_KARAMERIO_SOURCE_DIR}/.git")
        execute_process(COMMAND git -C "${CPACK_KARAMERIO_SOURCE_DIR}" log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        set(epoch "${CPACK_KARAMERIO_RELEASE_EPOCH}")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
