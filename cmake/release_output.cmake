# What a Release build ships: executables without symbols or debug information, whose bytes
# depend on the commit alone, not on where the tree and the build folder lie or when it was
# built. Other build types keep their paths and symbols for the debugger.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  # Paths written into the output (__FILE__ in assertion texts, debug sections of the static
  # libraries) become relative. GCC applies the last matching map, so the build folder, which
  # often lies inside the source folder, is mapped after it.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
  # Stripped at the link, so that anything after it (the Authenticode signature) covers the
  # final bytes. The Linux linker's build id stays: it is a hash of the linked bytes, as
  # stable as they are, and crash tools read it.
  add_link_options(-s)
  if(WIN32)
    # A PE header carries the link time unless told not to; 0 is what reproducible builds write.
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()
