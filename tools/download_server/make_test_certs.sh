#!/usr/bin/env bash
# Makes a throw-away test CA and a server certificate for 127.0.0.1 and localhost signed by it,
# valid for two days unless DAYS says otherwise. The CA's key is deleted once it has signed;
# nothing here is ever committed.
# usage: make_test_certs.sh OUTDIR [DAYS]  ->  OUTDIR/ca.pem, OUTDIR/server.pem, OUTDIR/server.key
set -euo pipefail
out=$1
days=${2:-2}
mkdir -p "$out"
cd "$out"
umask 077

curve=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${curve[@]}" -keyout ca.key -out ca.pem -days "$days" \
  -subj "/CN=Quenlark local test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
openssl req "${curve[@]}" -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
cat >server.ext <<'EXT'
subjectAltName = IP:127.0.0.1, DNS:localhost
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days "$days" \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f ca.key ca.srl server.csr server.ext
chmod 0644 ca.pem server.pem
