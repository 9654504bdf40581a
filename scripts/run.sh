#!/usr/bin/env bash
# The program's main job: Quorvin.exe under Wine against a demo company on the reference server.
#
# Builds what it needs (the native quorvin-server, the Windows programs as installed), seeds a demo
# company (an administrator, an agent, a public knowledge base with pictures from demo/), opens a
# demo chat window and starts Quorvin.exe with the agent's login filled in.
#   - With a display (DISPLAY set) the program stays up for you to use; the run ends when you
#     exit it from its tray menu (or press Ctrl+C here).
#   - Without one, a scripted walk-through plays on a private virtual display (log in, the bar docks
#     under the chat, "kf", Enter, the reply arrives) and its pictures and an animated GIF are
#     written to build-win32/walkthrough/.
# Everything it starts is stopped when it ends.
#   QV_RUN_DPI        screen scale of the run in per cent: 100 (default), 125 or 150
#   QV_RUN_HEADLESS=1 plays the walk-through even when a display is set
#   QV_JOBS           parallel build jobs (default 2)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/wine-display.sh"
build="$root/build-win32"
jobs="${QV_JOBS:-2}"
percent="${QV_RUN_DPI:-100}"
case "$percent" in
  100) dpi=96 ;;
  125) dpi=120 ;;
  150) dpi=144 ;;
  *) echo "run: QV_RUN_DPI takes 100, 125 or 150" >&2; exit 2 ;;
esac
interactive=0
[ -n "${DISPLAY:-}" ] && [ "${QV_RUN_HEADLESS:-0}" != 1 ] && interactive=1

step() { printf '\n== %s\n' "$*"; }

step "building the reference server (native) and the Windows programs"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target quorvin-server -j"$jobs" >/dev/null
bash "$root/scripts/win32-dist.sh" >/dev/null
cmake --build "$build" --target fakechat walkthrough -j"$jobs" >/dev/null
server_bin="$root/build/server/quorvin-server"
fakechat="$build/tests/wine/fakechat.exe"
walkthrough="$build/tests/wine/walkthrough.exe"

# A fresh demo: the server's data, the installed program and the chat's log, under build-win32/run/.
run="$build/run"
rm -rf "$run"
mkdir -p "$run"
program="$run/Quorvin"
cp -r "$build/dist" "$program"
chat_log="$run/chat.log"

server_pid=""
xvfb_pid=""
cleanup() {
  set +e
  [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step "the demo company on quorvin-server"
data="$run/server"
"$server_bin" --data "$data" add-company demo 示例商城
"$server_bin" --data "$data" add-user admin@demo admin123 --admin
"$server_bin" --data "$data" add-user xiaomei@demo 123456
"$server_bin" --data "$data" load-answers admin@demo "$root/demo/knowledge.tsv"
"$server_bin" --data "$data" --port 0 >"$run/server.out" 2>"$run/server.log" &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(awk '/^listening on/{print $3}' "$run/server.out" 2>/dev/null)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "run: the server did not start" >&2; cat "$run/server.log" >&2; exit 1; }
echo "listening on 127.0.0.1:$port"
export QUORVIN_SERVER_URL="http://127.0.0.1:$port"
export QUORVIN_WEB_URL="$QUORVIN_SERVER_URL"

# Wine: a prefix of its own, kept between runs (making one takes a while), Chinese locale.
export WINEPREFIX="$build/wine-run"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export LC_ALL=zh_CN.UTF-8

if [ "$interactive" = 0 ]; then
  start_virtual_display 1024x768x24 run
fi

step "Wine (prefix $WINEPREFIX)"
[ -f "$WINEPREFIX/system.reg" ] || echo "making the Wine prefix (once)"
wineboot -i >/dev/null 2>&1
# Screen scale: Wine reads the DPI from the desktop settings.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
# Without a window manager the programs share one Wine desktop window; with a display they are
# ordinary windows on it.
if [ "$interactive" = 0 ]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
else
  wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
fi

step "the agent's login, remembered for the login window"
(cd "$program" && wine quorvin-kb.exe --db faq.db sync --user xiaomei@demo --password 123456 --remember)

step "the demo chat window and Quorvin.exe"
(cd "$(dirname "$fakechat")" && exec wine fakechat.exe wechat "$(winepath -w "$chat_log" 2>/dev/null)" \
   title=顾客·王女士 size=520x440 lifetime=0) >"$run/fakechat.log" 2>&1 &
# Generous: a cold Wine on a busy machine takes its time over the first window.
for _ in $(seq 900); do
  grep -q '^ready' "$chat_log" 2>/dev/null && break
  sleep 0.2
done
grep -q '^ready' "$chat_log" 2>/dev/null || { echo "run: the demo chat window did not open" >&2; exit 1; }
(cd "$program" && exec wine Quorvin.exe) >"$run/quorvin.log" 2>&1 &
quorvin_pid=$!

if [ "$interactive" = 1 ]; then
  cat <<EOF

Quorvin is running on your display, against the demo server at $QUORVIN_SERVER_URL:
  1. The login window is filled in (xiaomei@demo / 123456): press Enter twice, or click 登录.
  2. Click into the demo chat window "顾客·王女士": the search bar docks under it.
  3. Click into the bar, type  kf  and press Enter: the greeting is pasted into the chat's input
     box (press Enter there to send it). Try also  fh (发货), th (退货) or  chima  — some replies
     carry a picture, which arrives first.
  4. The knowledge base: the button at the bar's right, or the tray icon's menu.
The administrator is admin@demo / admin123. Exit Quorvin from its tray menu (退出) to end the run.
EOF
  wait "$quorvin_pid" || true
  echo "run: Quorvin.exe ended; stopping the demo server and the chat window"
  exit 0
fi

step "the walk-through"
shots="$build/walkthrough"
[ "$percent" = 100 ] || shots="$build/walkthrough-$percent"
rm -rf "$shots"
mkdir -p "$shots"
status=0
(cd "$(dirname "$walkthrough")" && timeout 600 wine walkthrough.exe "$(winepath -w "$chat_log" 2>/dev/null)" \
   "$(winepath -w "$shots" 2>/dev/null)") || status=1
# The walk-through ends the program through its tray menu; one it left running goes with the cleanup.
for _ in $(seq 100); do
  kill -0 "$quorvin_pid" 2>/dev/null || break
  sleep 0.2
done
frames=("$shots"/[0-9][0-9]-*.png)
if [ -e "${frames[0]}" ] && command -v convert >/dev/null; then
  last=$((${#frames[@]} - 1))
  convert -delay 160 "${frames[@]:0:$last}" -delay 400 "${frames[$last]}" -loop 0 "$shots/walkthrough.gif"
fi
echo
echo "The walk-through's pictures: $shots/"
ls "$shots"
[ "$status" = 0 ] || { echo "run: the walk-through did not finish (see the last picture)" >&2; exit 1; }
