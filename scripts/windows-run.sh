#!/usr/bin/env bash
# Runs a Windows program under wine: CTest's emulator for the cross-built test
# programs, and what scripts/test-windows.sh runs the host tool with.
# The program's output goes through files: wine's background processes (its
# services, the desktop window) inherit the caller's pipes and would keep a
# reader such as CTest waiting for them.
set -u
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

wine "$@" >"$out" 2>"$err" </dev/null
status=$?
cat "$out"
cat "$err" >&2
exit "$status"
