#!/usr/bin/env bash
# scripts/binary-check over a throwaway repository: one case a row, the file added (a text
# file, or bytes with a NUL in them) and whether the check must pass.
#   binary-check-test.sh SCRIPT WORKDIR
set -euo pipefail
script=$1
work=$2
failures=0
# name                  path                          kind    expected
cases=(
  "text_at_root         notes.txt                     text    pass"
  "binary_at_root       tool.deb                      binary  fail"
  "binary_in_a_folder   app/resource.bin              binary  fail"
  "picture_in_docs      docs/window.png               binary  pass"
  "other_binary_in_docs docs/archive.zip              binary  fail"
  "fuzz_seed            fuzz/corpus/protocol/hello    binary  pass"
  "empty_file           app/empty.h                   empty   pass"
)
for row in "${cases[@]}"; do
  read -r name path kind expected <<<"$row"
  repo="$work/$name"
  rm -rf "$repo"
  mkdir -p "$repo/$(dirname "$path")"
  git -C "$repo" init -q
  echo "int main() {}" >"$repo/main.cpp"
  case "$kind" in
    text) echo "plain words" >"$repo/$path" ;;
    binary) printf 'PK\003\004\000\000\001\002' >"$repo/$path" ;;
    empty) : >"$repo/$path" ;;
  esac
  git -C "$repo" add -A
  if bash "$script" "$repo" >"$work/$name.out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: expected $expected, got $got" >&2
    cat "$work/$name.out" >&2
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -qF "  $path" "$work/$name.out"; then
    echo "FAIL $name: the file is not listed" >&2
    failures=$((failures + 1))
  fi
done
rm -rf "$work"
[ "$failures" -eq 0 ]
