# The same sources make the same program wherever they are checked out: the
# compiler writes the source folder as "." in the debug information and in
# __FILE__, and so in the build id that the stripped program keeps (as
# dpkg-buildflags has it, here also for a build without its flags). A build
# folder inside the sources, as the presets make it, is mapped with them.
# The package's dates are the last commit's (package_date.cmake).
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
