# Build-time script of quenlark_text_source: writes OUTPUT, a source file defining
# FUNCTION (namespace-qualified) that returns the content of INPUT as one raw string.
file(READ "${INPUT}" content)
set(delimiter "quenlark_text")
if(content MATCHES "\\)${delimiter}\"")
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter")
endif()
string(REGEX MATCH "^(.*)::([^:]+)$" qualified "${FUNCTION}")
set(namespace "${CMAKE_MATCH_1}")
set(name "${CMAKE_MATCH_2}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from ${INPUT}; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${namespace} {\n\n"
  "std::string_view ${name}() {\n"
  "    static constexpr char text[] = R\"${delimiter}(${content})${delimiter}\";\n"
  "    return {text, sizeof text - 1};\n"
  "}\n\n"
  "}  // namespace ${namespace}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
