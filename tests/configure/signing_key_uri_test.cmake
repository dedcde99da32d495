# A token key URI with the PIN inside is refused at configure time, naming the PIN file; one
# without is taken. Each URI is checked by a CMake of its own, as a configure would.
#   cmake -DSOURCE_DIR=... -P signing_key_uri_test.cmake
if(NOT DEFINED URI)
  set(cases
    "refused|pkcs11:token=t^object=k^type=private^pin-value=123456"
    "refused|pkcs11:pin-value=123456^token=t"
    "refused|pkcs11:token=t^object=k?PIN-Value=123456"
    "refused|pkcs11:token=t^object=k?module-name=softhsm2&pin-value=1"
    "taken|pkcs11:token=t^object=k^type=private"
    "taken|pkcs11:token=t^object=k?pin-source=file:/home/p/token.pin"
    "taken|pkcs11:token=pin-value^object=k")
  set(failures 0)
  foreach(case IN LISTS cases)
    string(REGEX REPLACE "\\|.*" "" expected "${case}")
    string(REGEX REPLACE "^[a-z]+\\|" "" uri "${case}")
    string(REPLACE "^" ";" uri "${uri}")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DURI=${uri}"
      -P "${CMAKE_CURRENT_LIST_FILE}" RESULT_VARIABLE status ERROR_VARIABLE said)
    if(status EQUAL 0)
      set(got taken)
    else()
      set(got refused)
    endif()
    if(NOT got STREQUAL expected)
      message(SEND_ERROR "${uri}: ${got}, expected ${expected}: ${said}")
      math(EXPR failures "${failures} + 1")
    elseif(got STREQUAL "refused" AND NOT said MATCHES "QUENLARK_SIGN_PASSWORD_FILE")
      message(SEND_ERROR "${uri}: refused without naming the PIN file: ${said}")
      math(EXPR failures "${failures} + 1")
    elseif(said MATCHES "123456")
      message(SEND_ERROR "${uri}: the message repeats the PIN: ${said}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  if(failures)
    message(FATAL_ERROR "${failures} case(s) failed")
  endif()
  return()
endif()

include("${SOURCE_DIR}/cmake/signing_key_uri.cmake")
quenlark_refuse_pin_in_key_uri("${URI}")
