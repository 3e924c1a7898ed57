#!/usr/bin/env bash
# How long the window stops answering while a slow card is read, a large AVI rewrapped and played,
# and recordings with a dense or a long track played. The real player runs under its own Xvfb with
# its settings in a temporary HOME; its window is pinged every PING_MS ms (_NET_WM_PING, which Qt
# answers from the main thread's event loop: slowcard-ping), and each step reports the longest
# wait for an answer (the longest time the main thread stayed away from its loop, within PING_MS)
# and the share of pings answered later than 100 ms. The cards are served by slowcard-fuse, a
# pass-through whose reads share RATE bytes per second, with the page cache dropped before each run.
# Steps (STEPS, in this order):
#   open   a card of CARD_RECORDINGS three-channel recordings (the three layouts mixed), opened at
#          start as the last folder: from its first listing to the filled table; beside it `cat` of
#          the files the player opened meanwhile, through the same reader, cold.
#   avi    a card of one three-channel AVI recording (AVI_SECONDS at AVI_SIZE, 30 fps): its row
#          double-clicked, played PLAY_SECONDS, then F11 to full screen and F11 back; beside it
#          `cat` of its files. A wait for playback ends when a strip at the top of the video moves
#          (two grabs a second apart differ).
#   dense  a recording with 3,000,000 metadata samples (1,000 a second for 50 minutes), from the
#          disk: double-clicked, the time slider clicked at 50 % (the time, charts and data follow
#          playback only from 1 % of the length on), played PLAY_SECONDS.
#   long   a one-hour recording with 30 fixes a second, from the disk: played, the time slider
#          clicked at 90 %, then SEEKS arrow keys (left and right in turn, SEEK_INTERVAL s apart);
#          the memory of the player and its QtWebEngineProcess children (RSS and PSS summed)
#          before the seeks and SETTLE_SECONDS after the window answers again.
# Goals, printed beside the figures and never checked: no stall over 100 ms; the card open within
# 1.2x of cat.
# Needs root (dropping the page cache, FUSE mounts), fuse3, Xvfb, xdotool and ffmpeg.
# usage: bench/slowcard/run.sh [BUILD_DIR]      (default: build; built when needed)
# Environment: STEPS ("open avi dense long"), RATE (5000000), CARD_RECORDINGS (1000), AVI_SECONDS
# (400, some 300 MB at 1920x1080), AVI_SIZE (1920x1080), PLAY_SECONDS (20), SEEKS (40), SEEK_INTERVAL
# (1), SETTLE_SECONDS (10), PING_MS (20), UI_LANGUAGE (ko: the first fixes of every recording are
# read as the card opens; en), CARDS_DIR (where the cards are made, and reused by the next run;
# default: in the work folder), WORK_DIR (a fresh temporary folder), KEEP_WORK (1: leave it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
steps=${STEPS:-open avi dense long}
rate=${RATE:-5000000}
recordings=${CARD_RECORDINGS:-1000}
avi_seconds=${AVI_SECONDS:-400}
avi_size=${AVI_SIZE:-1920x1080}
play_seconds=${PLAY_SECONDS:-20}
seeks=${SEEKS:-40}
seek_interval=${SEEK_INTERVAL:-1}
settle=${SETTLE_SECONDS:-10}
ping_ms=${PING_MS:-20}
language=${UI_LANGUAGE:-ko}
for step in $steps; do
  case "$step" in
  open | avi | dense | long) ;;
  *) echo "slowcard: unknown step $step (open, avi, dense, long)" >&2; exit 2 ;;
  esac
done

log_build="${TMPDIR:-/tmp}/kavrin-slowcard-build.log"
cmake --build "$build" --target kavrin-player kavrin-samplegen kavrin-demo-bookmark slowcard-fuse slowcard-ping \
  >"$log_build" 2>&1 || { cat "$log_build" >&2; exit 1; }
for tool in Xvfb xdotool ffmpeg fusermount3 python3; do
  command -v "$tool" >/dev/null || { echo "slowcard: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -w /proc/sys/vm/drop_caches ] || { echo "slowcard: needs root to drop the page cache" >&2; exit 1; }
[ -e /dev/fuse ] || { echo "slowcard: no /dev/fuse" >&2; exit 1; }

work=${WORK_DIR:-}
own_work=0
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kavrin-slowcard-XXXXXX")
  own_work=1
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
cards=${CARDS_DIR:-$work/cards}
mkdir -p "$cards"
cards=$(cd "$cards" && pwd)
fuse_pid=""
mount_dir=""
app_pid=""
ping_pid=""
xvfb_pid=""
stop_pid() {
  local pid=$1 signal=${2:-TERM}
  [ -n "$pid" ] || return 0
  kill "-$signal" "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop_pid "$ping_pid"
  stop_pid "$app_pid"
  if [ -n "$mount_dir" ]; then fusermount3 -u "$mount_dir" 2>/dev/null || fusermount3 -uz "$mount_dir" 2>/dev/null || true; fi
  stop_pid "$fuse_pid"
  stop_pid "$xvfb_pid"
  if [ "$own_work" = 1 ] && [ "${KEEP_WORK:-0}" != 1 ]; then rm -rf "$work"; fi
  return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() {
  echo "slowcard: $*" >&2
  if [ -n "${session:-}" ] && [ -f "$session/player.log" ]; then
    echo "--- last lines of the player's output:" >&2
    tail -n 20 "$session/player.log" >&2
  fi
  exit 1
}
now_ms() { date +%s%3N; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1000 }'; }
cold() { sync; echo 3 >/proc/sys/vm/drop_caches; }
samplegen() { "$build/tools/samplegen/kavrin-samplegen" "$@" >/dev/null || fail "kavrin-samplegen $* failed"; }

# --- The cards, made once per CARDS_DIR. A recording alone in a folder is a card of one row.
make_cards() {
  local dir
  if [[ " $steps " == *" open "* ]] && [ ! -f "$cards/open-$recordings/ver.txt" ]; then
    echo "making a card of $recordings recordings..."
    samplegen card "$cards/open-$recordings" --recordings "$recordings" --seconds 2 --size 192x108 --fps 10 \
      --no-short --mixed
  fi
  if [[ " $steps " == *" avi "* ]] && [ ! -f "$cards/avi-$avi_seconds-$avi_size/ver.txt" ]; then
    echo "making a three-channel AVI recording of $avi_seconds s at $avi_size (minutes, once)..."
    samplegen card "$cards/avi-$avi_seconds-$avi_size" --recordings 1 --seconds "$avi_seconds" --size "$avi_size" \
      --fps 30 --layout avi --no-short --no-subfolders
  fi
  dir="$cards/dense"
  if [[ " $steps " == *" dense "* ]] && [ ! -f "$dir/ver.txt" ]; then
    echo "making a recording with 3,000,000 metadata samples..."
    mkdir -p "$dir"
    samplegen recording --layout datatrack --seconds 3000 --rate 1000 --size 320x180 --fps 10 --no-audio \
      "$dir/20241108-083000_F_N.mp4"
    printf 'Model=KV-1000\nVersion=1.0.2\n' >"$dir/ver.txt"
  fi
  dir="$cards/long"
  if [[ " $steps " == *" long "* ]] && [ ! -f "$dir/ver.txt" ]; then
    echo "making a one-hour recording with 30 fixes a second..."
    mkdir -p "$dir"
    samplegen recording --layout datatrack --seconds 3600 --rate 30 --size 64x64 --fps 1 --no-audio \
      "$dir/20241108-093000_F_N.mp4"
    printf 'Model=KV-1000\nVersion=1.0.2\n' >"$dir/ver.txt"
  fi
}

# --- The slow reader: mount_card SOURCE NAME serves SOURCE at $mount_dir; unmount_card ends it and
# leaves its figures in $work/NAME.stats (see slowcard_fuse.c).
mount_card() {
  mount_dir="$work/mnt-$2"
  mkdir -p "$mount_dir"
  "$build/bench/slowcard/slowcard-fuse" --rate "$rate" --stats "$work/$2.stats" --opened "$work/$2.opened" \
    "$1" "$mount_dir" >"$work/$2.fuse.log" 2>&1 &
  fuse_pid=$!
  for _ in $(seq 1 100); do mountpoint -q "$mount_dir" && return 0; sleep 0.1; done
  cat "$work/$2.fuse.log" >&2
  fail "the pass-through did not mount"
}
unmount_card() {
  for _ in $(seq 1 50); do fusermount3 -u "$mount_dir" 2>/dev/null && break; sleep 0.2; done
  mountpoint -q "$mount_dir" && fusermount3 -uz "$mount_dir"
  wait "$fuse_pid" 2>/dev/null || true
  fuse_pid=""
  mount_dir=""
}
stat_of() { sed -n "s/^$2=//p" "$work/$1.stats" 2>/dev/null || echo 0; }
megabytes() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }

# cat_files NAME LIST: the seconds `cat` takes for the files in LIST (paths below the card) on a cold cache.
cat_files() {
  local start end
  cold
  start=$(now_ms)
  (cd "$mount_dir" && tr '\n' '\0' <"$2" | xargs -0 -r cat >/dev/null)
  end=$(now_ms)
  seconds_between "$start" "$end"
}

# --- An X server of our own on a free display, for every session.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# --- A session: the player started on CARD with settings of its own, its window found and pinged.
# The places clicked are those of the window's first layout, 1280x800: the first row of the list,
# the time slider's track; and the strip of the video watched for movement: the top of the first
# channel, clear of the picture and the progress shown in the middle while a recording is prepared.
readonly kRowX=934 kRowY=391 kSliderX0=91 kSliderX1=810 kSliderY=551 kVideoX=60 kVideoY=90
window=""
win_x=0
win_y=0
# The largest window of the player shown (its title ends in "Kavrin Player"; the full screen too).
largest_window() {
  local best="" best_area=0 w geometry width height
  for w in $(xdotool search --onlyvisible --pid "$app_pid" --name 'Kavrin Player' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    if [ $((width * height)) -gt "$best_area" ]; then
      best=$w
      best_area=$((width * height))
    fi
  done
  echo "$best"
}
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the player ended"; }
start_player() {
  local card=$1 name=$2 geometry
  session="$work/session-$name"
  rm -rf "$session"
  mkdir -p "$session/home"
  local env=(HOME="$session/home" XDG_CONFIG_HOME="$session/home/.config" XDG_DATA_HOME="$session/home/.local/share"
    XDG_CACHE_HOME="$session/home/.cache" XDG_RUNTIME_DIR="$session/runtime" QTWEBENGINE_DISABLE_SANDBOX=1)
  mkdir -p "$session/runtime"
  chmod 700 "$session/runtime"
  env "${env[@]}" "$build/tools/demo-bookmark/kavrin-demo-bookmark" "$card" >/dev/null || fail "no bookmark"
  python3 - "$session/home/.config/Kavrin/KavrinPlayer.json" "$language" <<'EOF' || fail "no settings"
import json, sys
path, language = sys.argv[1], sys.argv[2]
with open(path) as f:
    settings = json.load(f)
settings["AppleLanguages"] = [language]
with open(path, "w") as f:
    json.dump(settings, f, indent=4)
EOF
  cold
  env "${env[@]}" "$build/kavrin-player" >"$session/player.log" 2>&1 &
  app_pid=$!
  window=""
  for _ in $(seq 1 600); do
    alive
    window=$(largest_window)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no player window within 30 s"
  geometry=$(xdotool getwindowgeometry --shell "$window")
  win_x=$(sed -n 's/^X=//p' <<<"$geometry")
  win_y=$(sed -n 's/^Y=//p' <<<"$geometry")
  grep -q '^WIDTH=1280$' <<<"$geometry" && grep -q '^HEIGHT=800$' <<<"$geometry" ||
    echo "slowcard: the window is not 1280x800; clicks may miss" >&2
  "$build/bench/slowcard/slowcard-ping" "$window" "$session/ping.txt" "$ping_ms" 2>"$session/ping.log" &
  ping_pid=$!
}
stop_player() {
  stop_pid "$ping_pid"
  ping_pid=""
  stop_pid "$app_pid"
  app_pid=""
}
# wait_for_line PATTERN SECONDS: the time the player's output first held a line matching PATTERN.
wait_for_line() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    alive
    grep -a -q -e "$1" "$session/player.log" && { now_ms; return 0; }
    sleep 0.02
  done
  fail "no \"$1\" from the player within $2 s"
}
# wait_answering SINCE_MS SECONDS: until a ping sent after SINCE_MS has been answered; its time.
wait_answering() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    alive
    awk -v t="$1" '$1 >= t && NF == 2 { found = 1; exit } END { exit !found }' "$session/ping.txt" 2>/dev/null &&
      { now_ms; return 0; }
    sleep 0.05
  done
  fail "the window did not answer within $2 s"
}
# video_grab: a fingerprint of the watched strip of the video as the screen shows it.
video_grab() {
  ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size 300x120 -i "$DISPLAY+$((win_x + kVideoX)),$((win_y + kVideoY))" \
    -frames:v 1 -f rawvideo - 2>/dev/null | md5sum
}
# wait_playing SECONDS: the time the picture was first seen moving; empty when it did not within SECONDS.
wait_playing() {
  local deadline=$((SECONDS + $1)) before after
  before=$(video_grab)
  while [ $SECONDS -lt $deadline ]; do
    alive
    sleep 1
    after=$(video_grab)
    [ "$after" != "$before" ] && { now_ms; return 0; }
    before=$after
  done
  echo ""
}
# After F11: until the player's largest window covers the screen (the full-screen player), and back.
window_width() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | sed -n 's/^WIDTH=//p'; }
wait_width() {
  local deadline=$((SECONDS + $2)) largest
  while [ $SECONDS -lt $deadline ]; do
    alive
    largest=$(largest_window)
    [ -n "$largest" ] && [ "$(window_width "$largest")" = "$1" ] && return 0
    sleep 0.1
  done
}
focus() {
  local target
  target=$(largest_window)
  [ -n "$target" ] && { xdotool windowfocus "$target" 2>/dev/null || true; }
}
key() {
  alive
  focus
  xdotool key --clearmodifiers "$1"
}
double_click_first_row() {
  xdotool mousemove $((win_x + kRowX)) $((win_y + kRowY)) click --repeat 2 --delay 80 1
}
# stall FROM_MS TO_MS: "longest-ms pings late-share-%" of the pings whose wait overlaps the span
# (a stall that began within it counts whole).
stall() {
  awk -v a="$1" -v b="$2" '$1 <= b && $1 + $2 >= a {
      if ($2 > longest) longest = $2
      n++
      if ($2 > 100) late++
    }
    END { printf "%d %d %.0f\n", longest, n, n ? 100 * late / n : 0 }' "$session/ping.txt"
}
# The memory of the player and every process under it (its QtWebEngineProcess children): "RSS PSS" in MB.
tree_memory() {
  local pids=$app_pid all=$app_pid next pid child
  while [ -n "$pids" ]; do
    next=""
    for pid in $pids; do
      for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do next="$next $child"; done
    done
    all="$all $next"
    pids=$(echo $next)
  done
  for pid in $all; do
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { if (r != "") print r, p }' "/proc/$pid/smaps_rollup" 2>/dev/null || true
  done | awk '{ r += $1; p += $2 } END { printf "%.0f %.0f\n", r / 1024, p / 1024 }'
}

rows=()
# row WHAT SECONDS STALL-FIELDS READ-MB GOAL
row() { rows+=("$(printf '%-52s %9s %10s %6s %8s %8s  %s' "$1" "$2" "$3" "$4" "$5" "$6" "$7")"); }
stall_row() {
  local what=$1 from=$2 to=$3 read=${4:--}
  local figures
  # A ping sent after the span answered: every ping sent within it has its answer (in order).
  [ -z "$ping_pid" ] || wait_answering "$to" 1800 >/dev/null
  read -r -a figures <<<"$(stall "$from" "$to")"
  row "$what" "$(seconds_between "$from" "$to")" "${figures[0]}" "${figures[1]}" "${figures[2]}%" "$read" "stall <= 100 ms"
}

step_open() {
  local card="$cards/open-$recordings" t_rows first first_ping open_s cat_s
  mount_card "$card" open
  start_player "$mount_dir" open
  t_rows=$(wait_for_line 'numberOfRows - [1-9]' 1800)
  wait_answering "$t_rows" 600 >/dev/null
  sleep 1
  stop_player
  unmount_card
  first=$(stat_of open first_list_ms)
  [ "$first" != 0 ] || fail "the player never listed the card"
  first_ping=$(awk 'NR == 1 || $1 < min { min = $1 } END { printf "%.0f\n", min }' "$session/ping.txt")
  [ "$first_ping" -le "$first" ] ||
    echo "slowcard: the window was pinged only $(seconds_between "$first" "$first_ping") s after the card's first listing" >&2
  awk -v t="$t_rows" '$1 <= t { sub(/^[0-9]+ /, ""); if (!seen[$0]++) print }' "$work/open.opened" >"$work/open.files"
  stall_row "card open, $recordings recordings: list to table" "$first" "$t_rows" "$(megabytes "$(stat_of open bytes)")"
  mount_card "$card" open-cat
  cat_s=$(cat_files open-cat "$work/open.files")
  unmount_card
  row "  cat of the $(wc -l <"$work/open.files") files it opened" "$cat_s" "-" "-" "-" \
    "$(megabytes "$(stat_of open-cat bytes)")" ""
  open_s=$(seconds_between "$first" "$t_rows")
  row "  card open / cat" "$(awk -v a="$open_s" -v b="$cat_s" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }')" \
    "" "" "" "" "open <= 1.2x cat"
}

step_avi() {
  local card="$cards/avi-$avi_seconds-$avi_size" t_rows t_click t_playing t_played t_full t_full_playing
  local t_back t_back_playing cat_s
  find "$card/" -name '*.avi' -printf '%P\n' | sort >"$work/avi.files"
  mount_card "$card" avi-cat
  cat_s=$(cat_files avi-cat "$work/avi.files")
  unmount_card
  mount_card "$card" avi
  start_player "$mount_dir" avi
  t_rows=$(wait_for_line 'numberOfRows - [1-9]' 600)
  wait_answering "$t_rows" 600 >/dev/null
  sleep 1
  t_click=$(now_ms)
  double_click_first_row
  t_playing=$(wait_playing 1800)
  if [ -z "$t_playing" ]; then
    stall_row "AVI: double-click, no picture moving" "$t_click" "$(now_ms)"
  else
    stall_row "AVI $avi_size, 3 channels: double-click to playing" "$t_click" "$t_playing" \
      "$(megabytes "$(du -b -c "$card"/*.avi | tail -n1 | cut -f1)")"
    sleep "$play_seconds"
    t_played=$(now_ms)
    stall_row "  playing $play_seconds s" "$t_playing" "$t_played"
    t_full=$(now_ms)
    key F11
    wait_width 1600 900
    t_full_playing=$(wait_playing 900)
    [ -n "$t_full_playing" ] || t_full_playing=$(now_ms)
    sleep 3
    stall_row "  F11: to playing in full screen (+3 s)" "$t_full" "$(now_ms)"
    t_back=$(now_ms)
    key F11
    wait_width 1280 900
    t_back_playing=$(wait_playing 900)
    [ -n "$t_back_playing" ] || t_back_playing=$(now_ms)
    sleep 3
    stall_row "  F11 back: to playing in the window (+3 s)" "$t_back" "$(now_ms)"
  fi
  stop_player
  unmount_card
  row "  cat of its $(wc -l <"$work/avi.files") AVI files" "$cat_s" "-" "-" "-" "$(megabytes "$(stat_of avi-cat bytes)")" ""
  row "  read by the player in all" "" "" "" "" "$(megabytes "$(stat_of avi bytes)")" ""
}

# play_recording NAME WHAT: a one-row card from the disk played; sets t_click and t_playing.
play_recording() {
  local t_rows
  start_player "$cards/$1" "$1"
  t_rows=$(wait_for_line 'numberOfRows - [1-9]' 600)
  wait_answering "$t_rows" 600 >/dev/null
  sleep 1
  t_click=$(now_ms)
  double_click_first_row
  t_playing=$(wait_playing 900)
  [ -n "$t_playing" ] || fail "$2: no picture moving within 900 s of the double-click"
  stall_row "$2: double-click to playing" "$t_click" "$t_playing"
}

# click_slider PERCENT: the time slider clicked there (a seek); until the window answers, +3 s.
click_slider() {
  local t_jump
  t_jump=$(now_ms)
  xdotool mousemove $((win_x + kSliderX0 + (kSliderX1 - kSliderX0) * $1 / 100)) $((win_y + kSliderY)) click 1
  wait_answering "$t_jump" 600 >/dev/null
  sleep 3
  stall_row "  slider clicked at $1 % (+3 s)" "$t_jump" "$(now_ms)"
}

step_dense() {
  local t_from
  play_recording dense "dense track, 3,000,000 samples"
  # The time, the charts and the data follow playback from 1 % of the length on.
  click_slider 50
  t_from=$(now_ms)
  sleep "$play_seconds"
  stall_row "  playing $play_seconds s from there" "$t_from" "$(now_ms)"
  stop_player
}

step_long() {
  local t_first t_last t_answer memory_before memory_after i
  play_recording long "long track, 1 h at 30 fixes/s"
  sleep 3
  # Each seek sends the track up to the new position to the map page: seek near the end.
  click_slider 90
  read -r -a memory_before <<<"$(tree_memory)"
  t_first=$(now_ms)
  for i in $(seq 1 "$seeks"); do
    if [ $((i % 2)) = 1 ]; then key Left; else key Right; fi
    sleep "$seek_interval"
  done
  t_last=$(now_ms)
  t_answer=$(wait_answering "$t_last" 1800)
  stall_row "  $seeks seeks, until the window answers" "$t_first" "$t_answer"
  sleep "$settle"
  read -r -a memory_after <<<"$(tree_memory)"
  memory_rows+=("$(printf '%-52s %9s %9s %9s' "player + web pages, RSS MB" "${memory_before[0]}" "${memory_after[0]}" \
    "$((memory_after[0] - memory_before[0]))")")
  memory_rows+=("$(printf '%-52s %9s %9s %9s' "player + web pages, PSS MB" "${memory_before[1]}" "${memory_after[1]}" \
    "$((memory_after[1] - memory_before[1]))")")
  stop_player
}

memory_rows=()
make_cards
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for step in $steps; do "step_$step"; done

printf '\nslow card: a FUSE pass-through at %s MB/s, page cache dropped before each run; interface %s;\n' \
  "$(megabytes "$rate")" "$language"
printf 'the window pinged every %s ms; stall = the longest wait for an answer (ms), late = pings answered after 100 ms\n\n' \
  "$ping_ms"
printf '%-52s %9s %10s %6s %8s %8s  %s\n' "step" "seconds" "stall ms" "pings" "late" "read MB" "goal"
printf '%s\n' "${rows[@]}"
if [ ${#memory_rows[@]} -gt 0 ]; then
  printf '\n%-52s %9s %9s %9s   (goal: back to its level)\n' "memory after $seeks seeks" "before" "after" "growth"
  printf '%s\n' "${memory_rows[@]}"
fi
printf '\nload average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
