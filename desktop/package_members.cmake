# Run by CPack once it has made the Debian package: the modes of its three
# ar members (debian-binary and the two tarballs) set to 0644. CPack copies
# them from the files it wrote, which the builder's umask made (0664 at a
# umask of 002), so that without this the package would depend on who built
# it. An ar member's header is 60 bytes, its mode eight of them in octal at
# byte 40, and its data follows, padded to an even length; the bytes are
# overwritten in place by dd, since CMake's own file() writes text only.
set(mode "${CPACK_TOPLEVEL_DIRECTORY}/ar_member_mode")
file(WRITE "${mode}" "100644  ")
foreach(package ${CPACK_PACKAGE_FILES})
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" size)
    set(offset 8) # past the archive's magic, "!<arch>\n"
    while(offset LESS size)
        math(EXPR mode_at "${offset} + 40")
        math(EXPR size_at "${offset} + 48")
        file(READ "${package}" member_size OFFSET ${size_at} LIMIT 10)
        string(STRIP "${member_size}" member_size)
        execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
                        INPUT_FILE "${mode}"
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
file(REMOVE "${mode}")
