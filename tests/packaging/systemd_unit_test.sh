#!/usr/bin/env bash
# The shipped systemd unit, as systemd-analyze verify reads it for an
# instance (server A), with ExecStart naming this build's server: no error and
# no warning (an unknown or misspelt setting is only a warning to systemd).
# Skipped (status 77) where systemd-analyze is missing.
# Usage: systemd_unit_test.sh SKYHURLERS_SERVER UNIT_FILE
set -euo pipefail
server=$(realpath "$1")
unit=$(realpath "$2")
if ! command -v systemd-analyze >/dev/null; then
    echo "SKIP: systemd-analyze is not installed"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -q '^ExecStart=/usr/bin/skyhurlers-server ' "$unit" || {
    echo "FAIL: the unit's ExecStart does not run /usr/bin/skyhurlers-server" >&2
    exit 1
}
sed "s|^ExecStart=/usr/bin/skyhurlers-server |ExecStart=$server |" "$unit" >"$work/skyhurlers-server@.service"
status=0
said=$(cd "$work" && systemd-analyze verify --man=no ./skyhurlers-server@A.service 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$said" ]; then
    echo "FAIL: systemd-analyze verify (status $status):" >&2
    echo "$said" >&2
    exit 1
fi
echo "the unit verifies"
