#!/usr/bin/env bash
# Blinking is drawn by the game itself, at the PC's rate: during the count
# the winning pair's row turns blank and back (its off phase shows only the
# background) about every 228 ms (16 frames of 70.086 Hz), so it blinks in a
# terminal that ignores SGR 5 as much as in one that does not.
TEST_NAME=blink
source "$(dirname "$0")/terminal_lib.bash"

for term in xterm-256color xterm; do
  what="TERM=$term"
  start_pane 80 25 "$term" "'$PROG' --no-sound"
  if ! reach_menu; then
    fail "$what: the menu never showed"
    continue
  fi
  send_keys 1 && wait_text "Geef Uw inzet" 10 || fail "$what: no betting prompt"
  send_keys a && wait_text "Inzetten (A-J)" 5 || fail "$what: nothing staked"
  "${TM[@]}" send-keys -t g Space
  # From the race's start: the times at which the pair rows' first 35
  # columns change, for up to 40 s. The winning row flashes first (its frame
  # and its text, 70 ms each), then blinks: its text hidden and shown.
  intervals=$(python3 - "${TM[@]}" <<'PY'
import subprocess, sys, time
tm = sys.argv[1:]
def rows():
    out = subprocess.run(tm + ["capture-pane", "-p", "-t", "g"], capture_output=True, text=True).stdout
    lines = out.split("\n") + [""] * 25
    return [lines[r - 1][:35] for r in range(15, 25)]
last, changes = None, []
end = time.monotonic() + 40
while time.monotonic() < end:
    now, shown = time.monotonic(), rows()
    if last is not None and shown != last:
        changes.append(now)
    last = shown
    gaps = [b - a for a, b in zip(changes, changes[1:])]
    # Done once a dozen changes have come more than 120 ms apart, or the
    # rows have stood still for 2 s after changing.
    if changes and (now - changes[-1] > 2 or sum(g > 0.12 for g in gaps) >= 12):
        break
    time.sleep(0.01)
gaps = [round((b - a) * 1000) for a, b in zip(changes, changes[1:])]
# The blink: what follows the last flash (a gap under 120 ms).
flashes = [i for i, g in enumerate(gaps) if g < 120]
blink = gaps[flashes[-1] + 1:] if flashes else gaps
print(" ".join(map(str, blink)) if blink else "none")
PY
)
  # Judged as an alternation: enough changes, each some 228 ms apart.
  read -r -a gaps <<<"$intervals"
  median=$(printf '%s\n' "${gaps[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : 0)}')
  if [ "${#gaps[@]}" -ge 6 ] && [ "$median" -ge 150 ] && [ "$median" -le 320 ]; then
    pass "$what: the winning row blinks, median phase $median ms (${#gaps[@]} phases)"
  else
    fail "$what: no blink at about 228 ms a phase (phases in ms: $intervals)"
  fi
done
finish
