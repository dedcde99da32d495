# Authenticode signature of the Windows installer, made by osslsigncode after the link (which
# brings in the resources and strips), so it covers the bytes that ship. The publisher turns it
# on by naming the key: a PKCS#12 file, or a key on a PKCS#11 token. The password or PIN stays
# in the publisher's file, which osslsigncode reads itself (-readpass): it is never on a
# command line, in the cache, in build.ninja or in a log.
include("${CMAKE_CURRENT_LIST_DIR}/signing_key_uri.cmake")

set(QUENLARK_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with the code-signing key and its certificate chain")
set(QUENLARK_SIGN_PKCS11_MODULE "" CACHE FILEPATH "PKCS#11 module of the token holding the code-signing key")
set(QUENLARK_SIGN_PKCS11_KEY "" CACHE STRING "PKCS#11 URI of the code-signing key on the token")
set(QUENLARK_SIGN_CERTS "" CACHE FILEPATH "Certificate chain (PEM) of the token's key")
set(QUENLARK_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 password or the token PIN")
set(QUENLARK_SIGN_TIMESTAMP_URLS "" CACHE STRING "RFC 3161 time-stamping URLs, ;-separated, tried in turn")
set(QUENLARK_SIGN_PRODUCT_NAME "Quenlark Installer" CACHE STRING "Product name in the signature")
set(QUENLARK_SIGN_PRODUCT_URL "" CACHE STRING "Product URL in the signature")

function(quenlark_signing_files_exist)
  foreach(variable IN LISTS ARGN)
    if(NOT EXISTS "${${variable}}")
      message(FATAL_ERROR "${variable}: ${${variable}} does not exist")
    endif()
  endforeach()
endfunction()

# Sets OUT to osslsigncode's key options, or to nothing when no key is named.
function(quenlark_signing_key_options out)
  set(options "")
  if(QUENLARK_SIGN_PKCS12 AND QUENLARK_SIGN_PKCS11_MODULE)
    message(FATAL_ERROR "Name one signing key: QUENLARK_SIGN_PKCS12 or QUENLARK_SIGN_PKCS11_MODULE, not both")
  elseif(QUENLARK_SIGN_PKCS12)
    if(NOT QUENLARK_SIGN_PASSWORD_FILE)
      message(FATAL_ERROR "QUENLARK_SIGN_PKCS12 needs QUENLARK_SIGN_PASSWORD_FILE, the file holding its password")
    endif()
    quenlark_signing_files_exist(QUENLARK_SIGN_PKCS12)
    set(options -pkcs12 "${QUENLARK_SIGN_PKCS12}")
  elseif(QUENLARK_SIGN_PKCS11_MODULE)
    if(NOT QUENLARK_SIGN_PKCS11_KEY OR NOT QUENLARK_SIGN_CERTS)
      message(FATAL_ERROR "QUENLARK_SIGN_PKCS11_MODULE needs QUENLARK_SIGN_PKCS11_KEY (the key's pkcs11: URI) "
        "and QUENLARK_SIGN_CERTS (its certificate chain)")
    endif()
    quenlark_refuse_pin_in_key_uri("${QUENLARK_SIGN_PKCS11_KEY}")
    quenlark_signing_files_exist(QUENLARK_SIGN_PKCS11_MODULE QUENLARK_SIGN_CERTS)
    # A pkcs11: URI separates its attributes with ';', CMake's list separator: kept whole.
    string(REPLACE ";" "$<SEMICOLON>" key "${QUENLARK_SIGN_PKCS11_KEY}")
    set(options -pkcs11module "${QUENLARK_SIGN_PKCS11_MODULE}" -key "${key}" -certs "${QUENLARK_SIGN_CERTS}")
  endif()
  if(options AND QUENLARK_SIGN_PASSWORD_FILE)
    quenlark_signing_files_exist(QUENLARK_SIGN_PASSWORD_FILE)
    list(APPEND options -readpass "${QUENLARK_SIGN_PASSWORD_FILE}")
  endif()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

# Signs TARGET's executable in place once it is linked: written beside it, then renamed, so a
# failed signature never leaves half a file under the executable's name.
function(quenlark_authenticode_sign target)
  quenlark_signing_key_options(key_options)
  if(NOT key_options)
    message(STATUS "Authenticode: ${target}.exe is UNSIGNED (set QUENLARK_SIGN_PKCS12 or "
      "QUENLARK_SIGN_PKCS11_MODULE to sign it)")
    return()
  endif()
  find_program(QUENLARK_OSSLSIGNCODE osslsigncode REQUIRED)
  set(options ${key_options} -h sha256 -n "${QUENLARK_SIGN_PRODUCT_NAME}")
  if(QUENLARK_SIGN_PRODUCT_URL)
    list(APPEND options -i "${QUENLARK_SIGN_PRODUCT_URL}")
  endif()
  foreach(url IN LISTS QUENLARK_SIGN_TIMESTAMP_URLS)
    list(APPEND options -ts "${url}")
  endforeach()
  set(executable "$<TARGET_FILE:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${executable}.signed"
    COMMAND "${QUENLARK_OSSLSIGNCODE}" sign ${options} -in "${executable}" -out "${executable}.signed"
    COMMAND "${CMAKE_COMMAND}" -E rename "${executable}.signed" "${executable}"
    COMMENT "Signing ${target}.exe (Authenticode, SHA-256)"
    VERBATIM)
  message(STATUS "Authenticode: ${target}.exe is signed after the link")
endfunction()

quenlark_authenticode_sign(quenlark-installer)
