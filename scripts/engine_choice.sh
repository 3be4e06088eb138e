# Sourced by scripts/run.sh: whether the explorer should start on its CPU
# engine rather than on the first OpenCL device, which is the program's own
# default. When every OpenCL device of the machine is a processor (PoCL,
# for instance), the CPU engine computes the same frames many times faster
# on the same cores (README.md gives the measured ratio).
#
#   cpu_engine_wanted ARGUMENTS...
#       true when no argument chooses the engine or ends the program before
#       it computes, and `clinfo` lists OpenCL devices, all of them
#       processors.

# Whether an argument chooses the engine (--cpuN, --deviceN, matched
# anywhere in it, as the program does) or ends the program before it
# computes (--list, --help, in any case).
chooses_engine() {
  local arg
  for arg in "$@"; do
    case "$arg" in *--cpu* | *--device*) return 0 ;; esac
    case "${arg,,}" in --list | --help) return 0 ;; esac
  done
  return 1
}

# Whether the machine has OpenCL devices and all of them are processors.
only_processor_devices() {
  local types
  types="$(clinfo --raw 2>/dev/null |
           awk '$2 == "CL_DEVICE_TYPE" {
                  print ($0 ~ /CL_DEVICE_TYPE_CPU/ && $0 !~ /GPU|ACCELERATOR|CUSTOM/) ? "cpu" : "other" }')" ||
    return 1
  [ -n "$types" ] && ! grep -qv '^cpu$' <<< "$types"
}

cpu_engine_wanted() {
  ! chooses_engine "$@" && only_processor_devices
}
