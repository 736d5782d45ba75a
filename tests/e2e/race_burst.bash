# The race burst table (race_burst_cases.txt) for a front end's end-to-end
# test (sourced after terminal_lib.bash). The test defines three functions:
#   burst_race         a fresh game, at its first race, the horses running
#   burst_type N       N keys x, then Esc, all within one race step: typed
#                      while the program is stopped (SIGSTOP), so that they
#                      reach it together however busy the machine is, then
#                      the program goes on (SIGCONT)
#   burst_outcome      "stops" once the menu shows after the race stopped,
#                      "lost" once the race has run to its end (waits for
#                      either, 60 s at most; nothing when neither came)
# and calls run_burst_table NAME, which passes or fails each case.

BURST_CASES="$(dirname "${BASH_SOURCE[0]}")/race_burst_cases.txt"

run_burst_table() {
  local front=$1 n want got
  while read -r n want; do
    [[ -z "$n" || "$n" == \#* ]] && continue
    if ! burst_race; then
      fail "$front: $n keys then Esc: no race to type into"
      continue
    fi
    burst_type "$n"
    got=$(burst_outcome)
    if [ "$got" = "$want" ]; then
      pass "$front: $n keys then Esc in one race step: Esc $want"
    else
      fail "$front: $n keys then Esc in one race step: Esc ${got:-did neither}, want $want"
    fi
  done <"$BURST_CASES"
}
