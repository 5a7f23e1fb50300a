# Named steps for the CI scripts: each step runs even when an earlier one failed
# (a failed test run must not hide what fuzzing finds), its time is kept, and
# steps_end prints every step's time and outcome and fails if any step failed.
#   step NAME [--needs OTHER] COMMAND...   runs COMMAND; with --needs, only when
#                                          step OTHER passed (else it is skipped
#                                          and counts as failed)
#   steps_end                              the summary; returns 1 if a step failed
# OM_STEPS="name other" runs only the steps named (the others are left out).

_steps_names=()
_steps_results=()
_steps_times=()

_steps_result_of() {
  local i
  for i in "${!_steps_names[@]}"; do
    [ "${_steps_names[$i]}" = "$1" ] && { echo "${_steps_results[$i]}"; return 0; }
  done
  echo "not run"
}

step() {
  local name=$1 needs="" result start status
  shift
  if [ "${1:-}" = "--needs" ]; then needs=$2; shift 2; fi
  if [ -n "${OM_STEPS:-}" ] && [[ " $OM_STEPS " != *" $name "* ]]; then return 0; fi
  start=$SECONDS
  if [ -n "$needs" ] && [ "$(_steps_result_of "$needs")" != passed ]; then
    result="skipped ($needs did not pass)"
    echo "== $name: skipped, as $needs did not pass"
  else
    echo "== $name: $*"
    # In a subshell, so a step's own exit or set -e ends only that step.
    ( "$@" )
    status=$?
    if [ "$status" -eq 0 ]; then result=passed; else result="FAILED (exit $status)"; fi
    echo "== $name: $result"
  fi
  _steps_names+=("$name")
  _steps_results+=("$result")
  _steps_times+=($((SECONDS - start)))
}

steps_end() {
  local i failed=() total=0
  echo
  echo "step         time    result"
  for i in "${!_steps_names[@]}"; do
    printf '%-12s %3dm%02ds  %s\n' "${_steps_names[$i]}" $((_steps_times[i] / 60)) $((_steps_times[i] % 60)) "${_steps_results[$i]}"
    total=$((total + _steps_times[i]))
    [ "${_steps_results[$i]}" = passed ] || failed+=("${_steps_names[$i]}")
  done
  printf '%-12s %3dm%02ds\n' total $((total / 60)) $((total % 60))
  if [ ${#failed[@]} -ne 0 ]; then
    echo "failed: ${failed[*]}" >&2
    return 1
  fi
  echo "all steps passed"
}
