# Publisher keys for archive signatures: the minisign public key lines compiled into the
# installer, and throw-away key pairs for builds that are never shipped.

# Makes a key pair without a password in DIR (once; kept for the build directory's life) and
# sets OUT to its public key line. Nothing of it is ever committed.
function(quenlark_throwaway_signing_key dir out)
  if(NOT EXISTS "${dir}/publisher.pub" OR NOT EXISTS "${dir}/publisher.key")
    find_program(QUENLARK_MINISIGN minisign REQUIRED)
    file(MAKE_DIRECTORY "${dir}")
    execute_process(COMMAND "${QUENLARK_MINISIGN}" -G -f -W -p "${dir}/publisher.pub" -s "${dir}/publisher.key"
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "minisign could not make a key pair in ${dir}: ${error}")
    endif()
  endif()
  file(STRINGS "${dir}/publisher.pub" lines REGEX "^RW")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Every key must be the base64 line of a minisign Ed25519 public key ("Ed", 8-byte id, 32-byte key).
function(quenlark_check_public_keys keys)
  foreach(key IN LISTS keys)
    string(LENGTH "${key}" length)
    if(NOT key MATCHES "^RW[QRST][A-Za-z0-9+/]+$" OR NOT length EQUAL 56)
      message(FATAL_ERROR "QUENLARK_ARCHIVE_PUBLIC_KEYS: \"${key}\" is not the base64 line of a "
        "minisign public key (56 characters starting with RW)")
    endif()
  endforeach()
endfunction()

# Compiles the keys (space-separated in one string; base64 has no space) into SOURCE of the
# current directory's targets.
function(quenlark_compile_public_keys source keys unsigned)
  string(JOIN " " joined ${keys})
  if(unsigned)
    set(unsigned 1)
  else()
    set(unsigned 0)
  endif()
  set_property(SOURCE "${source}" PROPERTY COMPILE_DEFINITIONS
    "QUENLARK_ARCHIVE_PUBLIC_KEYS=\"${joined}\"" "QUENLARK_UNSIGNED_ARCHIVES=${unsigned}")
endfunction()
