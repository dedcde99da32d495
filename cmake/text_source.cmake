# A text file compiled in as one function returning its content:
#   quenlark_text_source(TARGET INPUT file HEADER include FUNCTION qualified::name)
# adds a generated source defining `std::string_view qualified::name()` to TARGET; HEADER
# is the include that declares it. The file is read again whenever it changes.
function(quenlark_text_source target)
  cmake_parse_arguments(ARG "" "INPUT;HEADER;FUNCTION" "" ${ARGN})
  get_filename_component(stem "${ARG_INPUT}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${stem}_text.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${ARG_INPUT}" "-DOUTPUT=${output}" "-DHEADER=${ARG_HEADER}"
            "-DFUNCTION=${ARG_FUNCTION}" -P "${PROJECT_SOURCE_DIR}/cmake/write_text_source.cmake"
    DEPENDS "${ARG_INPUT}" "${PROJECT_SOURCE_DIR}/cmake/write_text_source.cmake"
    COMMENT "Compiling in ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
