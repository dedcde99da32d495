# A token key's pkcs11: URI goes on osslsigncode's command line, into build.ninja and the
# CMake cache: a PIN inside it ("pin-value=") would sit in all of them in clear. The PIN
# belongs in the password file, which osslsigncode reads itself.
function(quenlark_refuse_pin_in_key_uri uri)
  string(TOLOWER "${uri}" lowered)
  if(lowered MATCHES "[:;?&]pin-value=")
    message(FATAL_ERROR "QUENLARK_SIGN_PKCS11_KEY carries the token PIN (pin-value=), which would "
      "end up on command lines and in build files: remove it from the URI and put the PIN in a "
      "file of its own (chmod 600) named by QUENLARK_SIGN_PASSWORD_FILE")
  endif()
endfunction()
