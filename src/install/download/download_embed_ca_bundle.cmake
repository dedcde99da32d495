# Build-time script: writes a source file holding the PEM certificates of INPUTS (files
# separated by "|") as one raw string literal. Run by the download's custom command.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(pem "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" content)
  if(NOT content MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${input} holds no PEM certificate")
  endif()
  string(APPEND pem "${content}\n")
endforeach()
set(delimiter "quenlark_pem")
if(pem MATCHES "\\)${delimiter}\"")
  message(FATAL_ERROR "certificate text contains the raw string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from the CA bundle; do not edit.\n"
  "#include \"install/download/download_ca_bundle.h\"\n\n"
  "namespace quenlark::install {\n\n"
  "std::string_view compiled_ca_bundle() {\n"
  "    static constexpr char pem[] = R\"${delimiter}(${pem})${delimiter}\";\n"
  "    return {pem, sizeof pem - 1};\n"
  "}\n\n"
  "}  // namespace quenlark::install\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
