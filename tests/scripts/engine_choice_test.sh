#!/usr/bin/env bash
# The start-up engine run.sh picks: a table of command lines and OpenCL
# device lists (a stand-in clinfo prints the device types), each with
# whether the CPU engine is chosen. Prints each case that fails.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/engine_choice.sh"

fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
# clinfo --raw as it lists device types; $FAKE_TYPES holds one type per line,
# "fail" makes it fail.
cat > "$fake/clinfo" <<'SCRIPT'
#!/bin/sh
[ "$FAKE_TYPES" = fail ] && exit 1
printf '#PLATFORMS                                        1\n'
i=0
printf '%s\n' "$FAKE_TYPES" | while IFS= read -r type; do
  [ -n "$type" ] && printf '[P0/%d]    CL_DEVICE_TYPE                                  %s\n' "$i" "$type"
  i=$((i + 1))
done
SCRIPT
chmod +x "$fake/clinfo"
PATH="$fake:$PATH"

cpu=CL_DEVICE_TYPE_CPU gpu=CL_DEVICE_TYPE_GPU
# want # device types (";" between devices) # arguments
cases=(
  "cpu#$cpu#"
  "cpu#$cpu;$cpu#--double --sync"
  "cpu#$cpu | CL_DEVICE_TYPE_DEFAULT#"
  "cpu#$cpu#--bench:set.frac"
  "stay#$cpu;$gpu#"
  "stay#$gpu#"
  "stay#CL_DEVICE_TYPE_ACCELERATOR#"
  "stay##"
  "stay#fail#"
  "stay#$cpu#--device0"
  "stay#$cpu#--double --cpu4"
  "stay#$cpu#x--devicex"
  "stay#$cpu#--LIST"
  "stay#$cpu#--help"
)
failures=0
for c in "${cases[@]}"; do
  IFS="#" read -r want types args <<< "$c"
  export FAKE_TYPES="${types//;/$'\n'}"
  read -r -a argv <<< "$args"
  got=stay
  cpu_engine_wanted "${argv[@]}" && got=cpu
  if [ "$got" != "$want" ]; then
    echo "devices [$types], arguments [$args]: got $got, want $want"
    failures=$((failures + 1))
  fi
done
echo "$((${#cases[@]} - failures)) of ${#cases[@]} cases as expected"
[ "$failures" -eq 0 ]
