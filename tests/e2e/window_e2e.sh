#!/usr/bin/env bash
# Drives the real program on an X server the way a person does: xdotool for
# the mouse and keys, screenshots for what shows. Every wait polls with a
# deadline.
#   window_e2e.sh BRINDLE
set -euo pipefail
brindle=$(realpath "$1")
convert=/usr/bin/convert
import=/usr/bin/import

# The program shows on this script's own X server, whatever platform the
# caller's environment names for the other tests.
unset QT_QPA_PLATFORM
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${KEEP_E2E:-}" ] && cp -r "$work" /tmp/e2e-kept; rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {  # check NAME COMMAND...: one verdict line per check
  if "${@:2}"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}
wait_for() {  # wait_for SECONDS COMMAND...: polls until the command succeeds
  local deadline=$((SECONDS + $1))
  until "${@:2}" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# A display of our own, on a free number that the server picks.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

mkdir "$work/cwd"
(cd "$work/cwd" && exec "$brindle") >"$work/brindle.log" 2>&1 &
app_pid=$!
find_window() { wid=$(xdotool search --onlyvisible --name '^Cellular Automaton - 372x297 cells$' | head -n 1) && [ -n "$wid" ]; }
wait_for 20 find_window
eval "$(xdotool getwindowgeometry --shell "$wid")"
win_x=$X win_y=$Y
status=82  # the status line's height: six rows of text (13 pixels a row) and 4
menu=$((HEIGHT - 348 - status))  # the controls' area is 480 x 348 between the menu bar and the status line
# Window-relative positions of controls, from their places in dialog units.
step_at=(435 $((menu + 23)))
auto_at=(435 $((menu + 53)))
reset_at=(435 $((menu + 84)))
plus_at=(447 $((menu + 149)))
mask_at=(400 $((menu + 190)))
red_at=(440 $((menu + 215)))
save_at=(430 $((menu + 324)))
rule_at=(373 $((menu + 324)))
picture=(13 $((menu + 13)))  # the picture's top-left pixel

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
type_into() {  # type_into X Y TEXT: replaces a field's text
  click "$1" "$2"
  xdotool key ctrl+a
  xdotool type "$3"
}
shoot() { "$import" -window root "png24:$work/$1.png"; }
# shows SHOT COMMAND...: takes screenshots until the command, which looks at
# SHOT, succeeds; what shows on screen follows the program's work a little.
shows() {
  local deadline=$((SECONDS + 10))
  until shoot "$1" && "${@:2}"; do
    [ $SECONDS -lt $deadline ] || return 1
  done
}
# pixel SHOT PX PY: the colour of picture pixel (PX, PY) as "r,g,b"
pixel() {
  local at="$((win_x + picture[0] + $2)),$((win_y + picture[1] + $3))"
  "$convert" "$work/$1.png" -format "%[fx:int(255*p{$at}.r)],%[fx:int(255*p{$at}.g)],%[fx:int(255*p{$at}.b)]" info:
}
is() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
# The number of picture pixels that differ between two screenshots.
differing() {
  local area="372x297+$((win_x + picture[0]))+$((win_y + picture[1]))"
  "$convert" "$work/$1.png" -crop "$area" "$work/$1-picture.png"
  "$convert" "$work/$2.png" -crop "$area" "$work/$2-picture.png"
  /usr/bin/compare -metric AE "$work/$1-picture.png" "$work/$2-picture.png" null: 2>&1 || true
}
# step_enabled SHOT: whether "Step" shows its black, enabled text; disabled
# it is grey. While it is disabled a run is under way and clicks on the
# command group are lost.
step_enabled() {
  local text="30x10+$((win_x + 417))+$((win_y + menu + 17))"
  local dark
  dark=$("$convert" "$work/$1.png" -crop "$text" -colorspace gray -threshold 40% -format '%[fx:int((1-mean)*w*h+0.5)]' info:)
  [ "$dark" -gt 5 ]
}
wait_idle() { shows idle step_enabled idle; }
black=0,0,0 white=255,255,255 yellow=255,255,192 magenta=255,0,255 red=255,0,0

# A dock matches the window to its launcher by the window's class.
desktop_entry="$(dirname "$0")/../../packaging/org.brindle.Brindle.desktop"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
check "the window's class is the desktop entry's StartupWMClass ($wm_class)" \
  bash -c "xprop -id $wid WM_CLASS | grep -q '\"$wm_class\"'"

# After start: the seed alone.
check "seed cell is black"            shows start is start 190 0 $black
check "its neighbours are white"      is start 189 0 $white
check "the rest of row 0 is white"    is start 0 0 $white

# Rule 90 and three steps, each waited for: the Sierpinski rows.
check "controls enabled after start"  wait_idle
type_into "${rule_at[@]}" 90
for row in 1 2 3; do
  wait_idle
  click "${step_at[@]}"
  shows steps is steps $((190 - row)) "$row" $black
done
row1() { is steps 189 1 $black && is steps 191 1 $black && is steps 190 1 $white; }
# Enter in a colour field steps each time: the focus comes back to the field
# after each run, and no other window opens.
green_at=(440 $((menu + 235)))
click "${green_at[@]}"
for row in 4 5 6; do
  wait_idle
  xdotool key Return
  shows enter is enter $((190 - row)) "$row" $black
done
windows() { xdotool search --onlyvisible --pid "$app_pid" | wc -l; }
check "Enter three times in G steps three times" is enter 184 6 $black
check "and opens no other window"     test "$(windows)" -eq 1
# A click on Step, then Space: Step again, the mask left alone.
wait_idle
click "${step_at[@]}"
wait_idle
xdotool key space
check "Space after a click on Step steps" shows space is space 183 7 $black
check "and leaves the mask off"       is space 0 0 $white
row3() { is steps 187 3 $black && is steps 189 3 $black && is steps 191 3 $black && is steps 193 3 $black; }
check "rule 90 row 1 at 189 and 191"  row1
check "rule 90 row 3"                 row3
check "rule 90 row 4 not yet drawn"   is steps 186 4 $white

# Edges, from the keyboard: rule 1 makes every cell with no live neighbour
# live. With live edges the end columns have a live neighbour outside and
# stay dead; on the ring each end's outside neighbour is the other end.
wait_idle
type_into "${rule_at[@]}" 1
xdotool key alt+e l
wait_idle
click "${step_at[@]}"
live_edges() { is edges_live 0 1 $white && is edges_live 5 1 $black && is edges_live 371 1 $white; }
check "with live edges the ends stay dead" shows edges_live live_edges
xdotool key alt+e r
wait_idle
click "${step_at[@]}"
ring_edges() { is edges_ring 0 1 $black && is edges_ring 371 1 $black; }
check "on the ring the ends come alive"   shows edges_ring ring_edges
type_into "${rule_at[@]}" 90

# Far ahead, back a step, and recipes through the clipboard, each picture
# row checked against brindle-render's row of the same generation.
render=$(dirname "$brindle")/brindle-render
# picture_row SHOT ROW: the picture's row as 0 and 1, 1 for black.
picture_row() {
  "$convert" "$work/$1.png" -crop "372x1+$((win_x + picture[0]))+$((win_y + picture[1] + $2))" \
    -colorspace gray -threshold 50% -compress none pbm:- | tail -n +3 | tr -d ' \n'
}
# rendered_row RECIPE: the row of the recipe's generation as 0 and 1.
rendered_row() { "$render" --recipe "$1 generations=1" "$work/row.txt" && tr -d '\r\n' <"$work/row.txt"; }
row_is() { [ "$(picture_row "$1" "$2")" = "$3" ]; }
wait_idle
click "${reset_at[@]}"
wait_idle
xdotool key ctrl+g
asking() { xdotool search --onlyvisible --name '^Go to generation$' >/dev/null; }
wait_for 10 asking
xdotool type 1000
xdotool key Return
wait_idle
row_1000=$(rendered_row "rule=90 start=single generation=1000")
check "Ctrl+G: generation 1000 is the picture's row 109" shows goto row_is goto $((1000 % 297)) "$row_1000"
shoot before_step
click "${step_at[@]}"
wait_idle
xdotool key ctrl+z
unchanged() { [ "$(differing before_step back)" -eq 0 ]; }
check "Ctrl+Z gives back the picture before the step" shows back unchanged
xdotool key ctrl+shift+c
copied() { [[ "$(xclip -selection clipboard -o)" == "rule=90 width=372 edges=ring start=single density=50 seed="*" generation=704 generations=297 zoom=1 wrap=297" ]]; }
check "Ctrl+Shift+C copies the picture's recipe" wait_for 10 copied
printf 'rule=30 start=single generation=10' | xclip -selection clipboard
xdotool key ctrl+shift+v
wait_idle
row_10=$(rendered_row "rule=30 start=single generation=10")
check "Ctrl+Shift+V grows the recipe's generation" shows pasted row_is pasted 10 "$row_10"

# Measures and the difference run from the View menu.
xdotool key F3
measures_shown() { xdotool search --onlyvisible --name '^Measures$' >/dev/null; }
check "F3 opens the measures" wait_for 10 measures_shown
# Without a window manager nothing raises the main window again: the
# panel, which has the keyboard, closes with Esc.
xdotool key Escape
measures_gone() { ! measures_shown; }
check "Esc closes the measures" wait_for 10 measures_gone
click "${reset_at[@]}"
wait_idle
xdotool key alt+v d
differs_red() { is difference 190 0 230,0,0 && is difference 189 0 $white; }
check "View > Difference shows the flipped seed in red" shows difference differs_red
xdotool key alt+v d
type_into "${rule_at[@]}" 90
click "${reset_at[@]}"

# Auto for about a second: the picture moves on; Reset brings the seed back.
moved_on() { [ "$(differing steps auto)" -gt 100 ]; }
wait_idle
click "${auto_at[@]}"
check "auto runs on"                  shows auto moved_on
step_disabled() { ! step_enabled "$1"; }
check "Step is disabled during Auto"  step_disabled auto
sleep 1  # about a second of running
click "${auto_at[@]}"
wait_idle
click "${reset_at[@]}"
reset_shown() { is reset 190 0 $black && is reset 189 1 $white && is reset 186 4 $white; }
check "reset shows the seed alone"    shows reset reset_shown

# Zoom to 8 and the mask: the magenta grid, yellow masked row 0.
wait_idle
for _ in 1 2 3 4 5 6 7; do click "${plus_at[@]}"; done
click "${mask_at[@]}"
check "masked dead cell is yellow"    shows mask is mask 4 4 $yellow
check "grid line at x = 8"            is mask 8 3 $magenta
check "grid line at y = 8"            is mask 3 8 $magenta
check "unmasked row 1 is white"       is mask 4 12 $white

# Paint: the current row takes the red, the next row refuses it; then pan
# left by ten cells.
type_into "${red_at[@]}" 255
xdotool mousemove --window "$wid" $((picture[0] + 3 * 8 + 4)) $((picture[1] + 12)) click 1
xdotool mousemove --window "$wid" $((picture[0] + 3 * 8 + 4)) $((picture[1] + 4)) click 1
check "painted cell is red"           shows painted is painted $((3 * 8 + 4)) 4 $red
check "row 1 refuses paint"           is painted $((3 * 8 + 4)) 12 $white
xdotool mousemove --window "$wid" $((picture[0] + 200)) $((picture[1] + 100)) mousedown 3
xdotool mousemove --window "$wid" $((picture[0] + 150)) $((picture[1] + 100))
xdotool mousemove --window "$wid" $((picture[0] + 120)) $((picture[1] + 100)) mouseup 3
check "pan moved the red cell away"   shows panned is panned $((3 * 8 + 4)) 4 $yellow
check "the grid stays after the pan"  is panned 8 3 $magenta
# A right drag released outside the window pans nothing.
xdotool mousemove --window "$wid" $((picture[0] + 100)) $((picture[1] + 100)) mousedown 3
xdotool mousemove --window "$wid" $((picture[0] + 40)) $((picture[1] + 100))
xdotool mousemove $((win_x + WIDTH + 60)) $((win_y + picture[1] + 100)) mouseup 3
sleep 0.3
shoot outside
unchanged() { [ "$(differing panned outside)" -eq 0 ]; }
check "a release outside the window does not pan" unchanged

# The catalogue from the menu into a new Pics folder.
mkdir "$work/cwd/Pics"
xdotool mousemove --window "$wid" 20 $((menu / 2)) click 1
menu_open() { [ "$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)" -ge 2 ]; }
wait_for 10 menu_open
xdotool key g  # the menu's "&Generate"
count_pics() { [ "$(ls "$work/cwd/Pics" | wc -l)" -eq 768 ]; }
check "Generate writes 768 files"     wait_for 60 count_pics
rule90_text() {
  [ "$(sed -n 2p "$work/cwd/Pics/090.txt")" = "$(printf '%062d101%063d\r' 0 0)" ] &&
    [ "$(stat -c %s "$work/cwd/Pics/090.txt")" = 8450 ]
}
check "rule 90 text holds generation 1" rule90_text

# Save: the chooser, a typed name, the PNG.
click "${save_at[@]}"
chooser() { xdotool search --onlyvisible --name '^Save' | head -n 1 | grep -q .; }
wait_for 10 chooser
xdotool type "saved"
xdotool key Return
saved() { [ -s "$work/cwd/saved.png" ]; }
check "Save writes the picture"       wait_for 10 saved
saved_size() { [ "$("$convert" "$work/cwd/saved.png" -format '%wx%h' info:)" = 372x297 ]; }
check "saved picture is 372 x 297"    saved_size

# Exploring. Page Down from rule 255 wraps to rule 0 and grows it a
# screenful: the seed alone above rows of dead cells, every row computed and
# so masked, at the catalogue's zoom 4 from column 174.
click 100 $((menu + 348 + status / 2))  # the status line: the keys come to the window
xdotool mousemove --window "$wid" $((picture[0] + 65)) $((picture[1] + 1))
xdotool key Next
seed_alone() { is explore 65 1 $black && is explore 65 5 $yellow && is explore 69 1 $yellow; }  # the mask is on
check "Page Down wraps to rule 0 and grows it" shows explore seed_alone
# The wheel zooms out around the pointer: the seed stays under it.
xdotool click 5
zoomed_out() { is wheel 65 1 $black && [ "$(differing explore wheel)" -gt 0 ]; }
check "the wheel zooms around the pointer" shows wheel zoomed_out
# A random row from the First row menu.
xdotool key alt+o r
black_in_row() {  # black_in_row SHOT PY: how many picture pixels of row PY are black
  "$convert" "$work/$1.png" -crop "372x1+$((win_x + picture[0]))+$((win_y + picture[1] + $2))" \
    -format '%[fx:int(w*(1-mean)+0.5)]' info:
}
random_row() { [ "$(black_in_row random 1)" -gt 60 ]; }
check "a random row seeds many cells" shows random random_row
# A slow run: ten generations a second, still stepping after a second, and
# ended at once by clearing Auto.
for _ in 1 2 3 4 5; do xdotool key ctrl+Down; done
wait_idle
click "${auto_at[@]}"
sleep 1
shoot slow1
sleep 0.5
shoot slow2
slowly_on() { [ "$(differing slow1 slow2)" -gt 0 ] && step_disabled slow2; }
check "a slow run goes on stepping"   slowly_on
click "${auto_at[@]}"
check "clearing Auto ends the slow run" wait_idle

# The window grows by 300 x 200, moved to the screen's corner to have the
# room: the caption and the picture follow, the controls keep their edges.
xdotool windowmove "$wid" 0 0
eval "$(xdotool getwindowgeometry --shell "$wid")"
win_x=$X win_y=$Y
xdotool windowsize "$wid" $((WIDTH + 300)) $((HEIGHT + 200))
caption() { [ "$(xdotool getwindowname "$wid")" = "Cellular Automaton - 672x497 cells" ]; }
check "the caption follows the size"  wait_for 10 caption
wait_idle_at() { shoot idle && step_enabled_at idle "$1"; }
step_enabled_at() {  # the Step button moved right by $2
  local text="30x10+$((win_x + 417 + $2))+$((win_y + menu + 17))"
  [ "$("$convert" "$work/$1.png" -crop "$text" -colorspace gray -threshold 40% -format '%[fx:int((1-mean)*w*h+0.5)]' info:)" -gt 5 ]
}
check "controls enabled after the reset" wait_for 10 wait_idle_at 300
# The atlas: F2, then a click on rule 255's thumbnail (the last), then a step.
click 100 $((menu + 348 + 200 + status / 2))
xdotool key F2
find_atlas() { atlas=$(xdotool search --onlyvisible --name '^Rule atlas$' | head -n 1) && [ -n "$atlas" ]; }
check "F2 opens the rule atlas"       wait_for 10 find_atlas
sleep 0.5
atlas_size=$(xdotool getwindowgeometry --shell "$atlas" | grep -E '^(WIDTH|HEIGHT)=' | cut -d= -f2 | tr '\n' ' ')
read -r atlas_w atlas_h <<<"$atlas_size"
xdotool mousemove --window "$atlas" $((atlas_w - 20)) $((atlas_h - 24)) click 1
sleep 0.5
xdotool windowraise "$wid"
xdotool mousemove --window "$wid" $((step_at[0] + 300)) "${step_at[1]}" click 1
sleep 0.5
row1_black() {  # row 1 of the grown picture is all live: rule 255 was chosen
  "$convert" "$work/chosen.png" -crop "600x1+$((win_x + picture[0] + 20))+$((win_y + picture[1] + 4))" \
    -format '%[fx:int(w*(1-mean)+0.5)]' info: | grep -qx 600
}
check "a click in the atlas chooses the rule" shows chosen row1_black
xdotool windowsize "$wid" "$WIDTH" "$HEIGHT"
check "the caption follows back"      wait_for 10 bash -c "[ \"\$(xdotool getwindowname $wid)\" = 'Cellular Automaton - 372x297 cells' ]"

# Esc ends the program.
click "${rule_at[@]}"
xdotool key Escape
gone() { ! kill -0 "$app_pid" 2>/dev/null; }
check "Esc ends the program"          wait_for 10 gone

# A fresh start, its window shown and given the keyboard. On a loaded
# machine the X server now and then refuses a new client's connection; Qt
# then stops at once ("no Qt platform plugin could be initialized"). Such a
# start, and only such, is tried once more.
launch() {
  (cd "$work/cwd" && exec "$brindle") >"$work/start.log" 2>&1 &
  app_pid=$!
  wait_for 20 shown_or_gone
  cat "$work/start.log" >>"$work/brindle.log"
}
# Ended: not waited for yet, so a zombie ("Z" in its /proc stat).
ended() { ! [ -e "/proc/$app_pid/stat" ] || [ "$(cut -d' ' -f3 "/proc/$app_pid/stat")" = Z ]; }
shown_or_gone() { find_window || ended; }
start_fresh() {
  launch
  if ! find_window && grep -q "no Qt platform plugin could be initialized" "$work/start.log"; then
    echo "note: the X server refused a start; starting again"
    launch
  fi
  find_window || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  win_x=$X win_y=$Y
  xdotool windowfocus --sync "$wid"
}
# The step read-out's pixels, to compare before and after a key.
readout() { "$convert" "$work/$1.png" -crop "47x13+$((win_x + 422))+$((win_y + menu + 122))" -format '%#' info:; }
readout_changed() { [ "$(readout after)" != "$before_readout" ]; }

# Space right after start-up steps: the focus starts on Step, not on Show
# mask (the mask stays off), five starts out of five.
space_at_start() {
  start_fresh || return 1
  shoot before
  before_readout=$(readout before)
  xdotool key space
  local stepped=1
  shows after readout_changed || stepped=0
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  [ "$stepped" -eq 1 ] && is after 0 0 $white
}
for start in 1 2 3 4 5; do
  check "Space right after start $start steps" space_at_start
done

# A window destroyed from outside (another client's XDestroyWindow) during
# Auto: the run stops and the program ends.
start_fresh
click "${auto_at[@]}"
sleep 0.3
xdotool windowclose "$wid"
check "a window destroyed from outside ends the program" wait_for 10 gone
# The same with the help box open over it: the box closes too.
start_fresh
xdotool key F1
help_open() { [ "$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)" -ge 2 ]; }
wait_for 10 help_open
xdotool windowclose "$wid"
check "and so it does with a message box open" wait_for 10 gone

# Scaled screens: the seed shows as a block of whole device pixels, and the
# picture holds no colour but its cells'.
scaled_seed() {  # scaled_seed SCALE
  local scale=$1 pid sid
  (cd "$work/cwd" && QT_SCALE_FACTOR=$scale exec "$brindle") >>"$work/brindle.log" 2>&1 &
  pid=$!
  find_scaled() { sid=$(xdotool search --onlyvisible --pid "$pid" --name '^Cellular Automaton' | head -n 1) && [ -n "$sid" ]; }
  wait_for 20 find_scaled || { kill "$pid"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$sid")"
  # Device geometry: the picture starts on the first whole device pixel of
  # its logical corner (13, 13) below the menu bar.
  local geometry
  geometry=$(python3 -c "
import math
s=$scale; e=1e-6
left=math.ceil(13*s-e); top=math.ceil($HEIGHT-(335+$status)*s-e)
fl=lambda v: math.floor(v+e)
print($X+left, $Y+top, fl(372*s), fl(297*s), fl(190*s), fl(191*s)-fl(190*s), fl(s))")
  read -r pl pt pw ph sx sw sh <<<"$geometry"
  sleep 0.5
  local shot="$work/scale-$scale.png"
  "$import" -window root "png24:$shot"
  kill "$pid"
  local colours seed around
  colours=$("$convert" "$shot" -crop "${pw}x${ph}+$pl+$pt" -format %c histogram:info: | grep -c .)
  seed=$("$convert" "$shot" -crop "${sw}x${sh}+$((pl + sx))+$pt" -format %c histogram:info: | tr -d ' ')
  around=$("$convert" "$shot" -crop "$((sw + 2))x$((sh + 1))+$((pl + sx - 1))+$pt" -format '%[fx:int(255*mean*(w*h))]' info:)
  echo "scale $scale: $colours colours, seed block ${sw}x${sh}: $seed"
  [ "$colours" -eq 2 ] && [[ "$seed" == $((sw * sh)):\(0,0,0\)* ]] &&
    [ "$around" -eq $((255 * ((sw + 2) * (sh + 1) - sw * sh))) ]
}
check "at scale 1.5 the seed shows crisp" scaled_seed 1.5
check "at scale 2 the seed shows crisp"   scaled_seed 2

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
