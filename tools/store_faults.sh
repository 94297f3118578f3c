#!/usr/bin/env bash
# Plays the real game headless while its save is in trouble, and checks what the player is told
# (the log on standard error, the trace): a second game on the same data folder, a read-only save
# file, a read-only folder, a full disk (a small tmpfs filled up), a corrupt and a truncated save.
# A fault this machine cannot make without privileges is skipped, saying why.
#
#   tools/store_faults.sh [BUILD_DIR]    (default build/debug; it runs BUILD_DIR/fixbench)
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "${1:-build/debug}/fixbench")
content=$(pwd)/content
first_level=$(pwd)/tests/fixtures/scripts/first_level.script
# Under /tmp, so that the unprivileged user the read-only faults run as can reach it.
work=$(mktemp -d /tmp/fixbench-store-faults.XXXXXX)
chmod 755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...: one expectation of a fault
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "  FAILED: $what"; fi
}
skip() { echo "skipped: $1"; }

# play NAME DIR [ARGS...]: one headless run on the data folder DIR; its trace goes to NAME.trace,
# its log to NAME.log, its exit status to NAME.status. PLAYER, when set, is the command to run it as.
play() {
  local name=$1 dir=$2
  shift 2
  local status=0
  ${PLAYER:-} "$game" --headless --content "$content" --data-dir "$dir" --trace - "$@" \
    >"$work/$name.trace" 2>"$work/$name.log" || status=$?
  echo "$status" >"$work/$name.status"
}
status_is() { [ "$(cat "$work/$1.status")" = "$2" ]; }
told() { grep -qF -- "$2" "$work/$1.log"; }
told_once() { [ "$(grep -cF -- "$2" "$work/$1.log")" = 1 ]; }
nothing_told() { ! grep -qi '^store' "$work/$1.log"; }
all_saved() { ! grep -q '"saved":false' "$work/$1.trace"; }
some_unsaved() { grep -q '"saved":false' "$work/$1.trace"; }
# A first start shows the privacy popup; a start that read the save does not.
started_over() { grep -q '"event":"activated","frame":[0-9]*,"object":"Canvas/Privacy"' "$work/$1.trace"; }
kept_progress() { ! started_over "$1"; }
nothing_moved() { ! compgen -G "$1/progress.db.corrupt-*" >/dev/null; }
moved_aside() { [ -e "$1/progress.db.corrupt-1" ]; }
same_file() { cmp -s "$1" "$2"; }
not() { ! "$@"; }

# A save with progress in it: the privacy popup answered and the first PC level won.
make_save() {
  play "$1.setup" "$2" --script "$first_level"
  [ "$(cat "$work/$1.setup.status")" = 0 ] || { cat "$work/$1.setup.log"; echo "store_faults: cannot make a save"; exit 1; }
}

# A player's user where this runs as root, who would ignore every permission; none when that user
# cannot reach the game, its content and the script (a checkout in a folder only root may open).
player_command() {
  if [ "$(id -u)" -ne 0 ]; then echo ""; return; fi
  command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || return 1
  local cmd="setpriv --reuid=nobody --regid=$(id -gn nobody) --clear-groups"
  $cmd test -x "$game" -a -r "$content/scenes" -a -r "$first_level" || return 1
  echo "$cmd"
}

second_process() {
  echo "second process on the same data folder: both play and keep their writes"
  for trial in 1 2 3 4 5; do
    local dir="$work/twice$trial"
    # No script: whichever game starts first answers the privacy popup for both.
    play "twice$trial.a" "$dir" --seconds 5 &
    play "twice$trial.b" "$dir" --seconds 5 &
    wait
    for who in a b; do
      check "trial $trial, game $who exits 0" status_is "twice$trial.$who" 0
      check "trial $trial, game $who hears nothing of the store" nothing_told "twice$trial.$who"
      check "trial $trial, game $who saves every write" all_saved "twice$trial.$who"
    done
    check "trial $trial: the save is not moved aside" nothing_moved "$dir"
    play "twice$trial.after" "$dir" --seconds 1
    check "trial $trial: the next start has the progress" kept_progress "twice$trial.after"
  done
}

read_only_file() {
  echo "read-only save file: the progress is read, and the player is told once that it cannot be kept"
  local player
  if ! player=$(player_command); then skip "read-only save file (root without setpriv, a nobody user, or a checkout that user can read)"; return; fi
  local dir="$work/rofile"
  mkdir -p "$dir" && chmod 777 "$dir"
  PLAYER=$player make_save rofile "$dir"
  chmod 444 "$dir/progress.db"
  cp "$dir/progress.db" "$work/rofile.before"
  PLAYER=$player play rofile "$dir" --seconds 2
  check "the game exits 0" status_is rofile 0
  check "the player is told once" told_once rofile "STORE: Progress cannot be saved: the save file $dir/progress.db is read-only."
  check "the progress is read" kept_progress rofile
  check "the trace marks writes unsaved" some_unsaved rofile
  check "the file is left as it was" same_file "$dir/progress.db" "$work/rofile.before"
  check "nothing is moved aside" nothing_moved "$dir"
}

read_only_folder() {
  echo "read-only folder: the progress is read, and the player is told once that it cannot be kept; with no save, a headless run is refused naming the folder"
  local player
  if ! player=$(player_command); then skip "read-only folder (root without setpriv, a nobody user, or a checkout that user can read)"; return; fi
  local dir="$work/rofolder" empty="$work/rofolder-empty"
  mkdir -p "$dir" "$empty" && chmod 777 "$dir" "$empty"
  PLAYER=$player make_save rofolder "$dir"
  cp "$dir/progress.db" "$work/rofolder.before"
  chmod 555 "$dir" "$empty"
  PLAYER=$player play rofolder "$dir" --seconds 1
  check "the run plays" status_is rofolder 0
  check "the progress is read" kept_progress rofolder
  check "the player is told once" told_once rofolder "STORE: Progress cannot be saved: the save file $dir/progress.db is read-only."
  check "the file is left as it was" same_file "$dir/progress.db" "$work/rofolder.before"
  check "nothing is moved aside" nothing_moved "$dir"
  PLAYER=$player play rofolder-empty "$empty" --seconds 1
  check "with no save yet, the refusal names the folder" told rofolder-empty "fixbench: no store can be opened in $empty"
}

# Runs the rest of this script's command line in a private mount namespace, where it may mount.
private_mounts() {
  if [ "$(id -u)" -eq 0 ]; then unshare -m "$@"; else unshare -r -m "$@"; fi
}

# Fills the data folder's disk once the save is made, leaving room for SQLite's shared-memory
# file (32 KB) but not for the first commit after it: the game's writes of a frame go to the
# file in one commit, which a few pages more would hold.
fill_disk() {
  local avail
  avail=$(df --output=avail -k "$1" | tail -1)
  dd if=/dev/zero of="$1/filler" bs=1k count=$((avail - 36)) 2>/dev/null || true
}

full_disk() {
  echo "full disk: the game plays on, and the player is told once that progress is not being saved"
  local dir="$work/full"
  mkdir -p "$dir"
  if private_mounts true 2>/dev/null; then
    # The tmpfs lives as long as this one shell: room for the save and SQLite's shared-memory file.
    export work game content first_level
    export -f play make_save fill_disk
    private_mounts bash -c 'mount -t tmpfs -o size=1m tmpfs "$1" && make_save full "$1/save" && fill_disk "$1" &&
                            play full "$1/save" --seconds 2 && ls "$1/save" >"$work/full.files"' _ "$dir" ||
      { skip "full disk (no tmpfs could be mounted)"; return; }
  else
    # A limit on each file's size cannot stand in: SQLite needs a shared-memory file larger than
    # the commit of a frame's writes, so every limit it opens under holds that commit.
    skip "full disk (no private tmpfs can be mounted here)"
    return
  fi
  check "the game exits 0" status_is full 0
  check "the player is told once" told_once full "STORE: Progress is not being saved ("
  check "the progress read before the disk filled is there" kept_progress full
  check "the trace marks writes unsaved" some_unsaved full
  check "nothing is moved aside" not grep -q corrupt "$work/full.files"
}

damaged() {  # damaged NAME DESCRIPTION DAMAGE-COMMAND...
  local name=$1 what=$2
  shift 2
  echo "$what save file: moved aside, what can be read is kept, and the player is told"
  local dir="$work/$name"
  make_save "$name" "$dir"
  "$@" "$dir/progress.db"
  play "$name" "$dir" --seconds 1
  check "the game exits 0" status_is "$name" 0
  check "the file is moved aside" moved_aside "$dir"
  check "the player is told once" told_once "$name" "STORE: The saved progress was damaged"
  check "the game keeps the new save" all_saved "$name"
  play "$name.after" "$dir" --seconds 1
  check "the next start hears nothing of the store" nothing_told "$name.after"
}
# Bytes over the second page, which holds the rows.
corrupt() { printf 'not a page of a database %.0s' {1..200} | dd of="$1" bs=1 seek=4200 conv=notrunc 2>/dev/null; }
truncated() { truncate -s 1000 "$1"; }

second_process
read_only_file
read_only_folder
full_disk
damaged corrupt "corrupt" corrupt
damaged truncated "truncated" truncated
echo "store_faults: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
