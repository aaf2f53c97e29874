# The hardening flags Debian builds its packages with, as dpkg-buildflags
# gives them (with every hardening feature on, bindnow included), for every
# target of the project: the package is made from this build. Optimisation
# and debug information stay the build type's; fortification needs an
# optimised build, so a Debug build goes without it. The sanitizer build
# goes without all of them: its instrumentation and fortification do not mix.
option(KARAMERIO_DEBIAN_BUILD_FLAGS "Compile and link with the flags dpkg-buildflags gives" ON)
set(KARAMERIO_HARDENED OFF) # whether they are applied, for the package test
if(KARAMERIO_DEBIAN_BUILD_FLAGS AND NOT KARAMERIO_SANITIZE)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(WARNING "dpkg-buildflags (dpkg-dev) not found: building without Debian's "
                        "hardening flags")
    else()
        set(maint_options "hardening=+all")
        if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
            set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
        endif()
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${maint_options}
                        ${DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
            if(kind STREQUAL "LDFLAGS")
                add_link_options(${flags})
            elseif(kind STREQUAL "CPPFLAGS")
                add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${flags}>")
            else()
                add_compile_options(${flags})
            endif()
        endforeach()
        set(KARAMERIO_HARDENED ON)
    endif()
endif()
