#!/bin/sh
# Tells whether this machine runs 32-bit x86 Linux programs, natively or through an
# emulator registered with binfmt_misc: runs a 96-byte i386 program (one exit system call,
# no libraries) and checks its exit status. Exit 0 when it ran; otherwise 1, with the reason
# on standard error.
#   x86-probe.sh
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/corvala-x86.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
probe="$dir/probe"
# ELF header (52 bytes), one loadable segment (32 bytes) at 0x08048000, then the code at
# 0x08048054: mov eax, 1 (exit); mov ebx, 42; int 0x80.
printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000' >"$probe"
printf '\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000' >>"$probe"
printf '\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000' >>"$probe"
printf '\000\000\000\000' >>"$probe"
printf '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010' >>"$probe"
printf '\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000' >>"$probe"
printf '\270\001\000\000\000\273\052\000\000\000\315\200' >>"$probe"
chmod +x "$probe"
out=$("$probe" 2>&1)
rc=$?
if [ "$rc" -eq 42 ]; then
  exit 0
fi
echo "a 32-bit x86 program does not run here (exit $rc${out:+: $out})" >&2
exit 1
