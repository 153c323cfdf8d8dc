#!/usr/bin/env bash
# Builds the token-facts fuzzer with clang, apart from the main build:
#   fuzz/build.sh [out-dir]            builds <out-dir>/token_facts_fuzzer and a seed corpus
#   <out-dir>/token_facts_fuzzer <out-dir>/corpus -max_total_time=60
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/fuzz-build"}
mkdir -p "$out/corpus"

sources=(
  "$root/fuzz/token_facts_fuzzer.cpp"
  "$root/store/Base64.cpp" "$root/store/RsaKeySize.cpp" "$root/store/OpenSshKey.cpp"
  "$root/store/DateText.cpp" "$root/engine/Unicode.cpp" "$root/engine/Base64Url.cpp"
  "$root/store/TokenInfo.cpp" "$root/store/TokenInfoKey.cpp" "$root/store/TokenInfoJwt.cpp"
)
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "${sources[@]}" -licui18n -licuuc -lcrypto -o "$out/token_facts_fuzzer"

# Seeds, made fresh: DER and PEM bodies of throw-away RSA keys, a token and its claims.
seed() { printf "$1" > "$out/corpus/$2"; cat >> "$out/corpus/$2"; }
for bits in 512 1024; do
  key=$(openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:$bits 2>/dev/null | openssl rsa -traditional 2>/dev/null)
  printf '%s\n' "$key" | openssl rsa -outform DER 2>/dev/null | seed '\x00' "der-$bits"
  printf '%s\n' "$key" | sed '1d;$d' | seed '\x03' "pem-$bits"
done
printf '%s' '{"alg":"HS256","typ":"JWT"}
{"iss":"a","aud":["b",1,true],"sub":2,"scope":"s","scp":"t","iat":1700000000,"exp":1.5e9}' | seed '\x02' claims
printf '%s' 'Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4IiwiZXhwIjoxNzAwMDAwMDAwfQ.c2ln' | seed '\x01' token
echo "$out/token_facts_fuzzer"
