#!/usr/bin/env bash
# Makes the loopback service's certificates in the given folder: a test
# authority, a certificate it signed for 127.0.0.1 and "localhost", one it
# signed for another name, and one for 127.0.0.1 that no authority signed.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
key=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)

openssl req -x509 "${key[@]}" -keyout authority.key -out authority.pem -days 3650 -subj "/CN=Kivmaker Test Authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

sign() {
    local name="$1" names="$2"
    openssl req "${key[@]}" -keyout "$name.key" -out "$name.csr" -subj "/CN=$name" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$names" >"$name.ext"
    openssl x509 -req -in "$name.csr" -CA authority.pem -CAkey authority.key -set_serial "0x$(openssl rand -hex 8)" \
        -days 3650 -out "$name.pem" -extfile "$name.ext" 2>/dev/null
    rm "$name.csr" "$name.ext"
}
sign loopback "IP:127.0.0.1,DNS:localhost"
sign othername "DNS:other.invalid"

openssl req -x509 "${key[@]}" -keyout untrusted.key -out untrusted.pem -days 3650 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
