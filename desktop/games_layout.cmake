# Run by CPack once the files are staged and before they are packed: in the
# Debian package the game goes where Debian keeps games, /usr/games (Debian
# Policy 11.11), rather than in bin/ where `cmake --install` puts it.
set(staged "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${staged}/games")
file(RENAME "${staged}/${CPACK_KARAMERIO_BINDIR}/karamerio" "${staged}/games/karamerio")
file(GLOB left "${staged}/${CPACK_KARAMERIO_BINDIR}/*")
if(left STREQUAL "")
    file(REMOVE_RECURSE "${staged}/${CPACK_KARAMERIO_BINDIR}")
endif()
