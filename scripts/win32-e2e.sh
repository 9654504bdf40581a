#!/usr/bin/env bash
# The end-to-end scenarios of Quorvin.exe under Wine: the dist folder (make dist) copied to a path
# with Chinese characters and spaces, quorvin-server on loopback with a seeded company, a private
# 32-bit Wine prefix and virtual display for this run. test_quorvin_wine.exe starts the program and
# the test chat clients, gives real input and checks what the chat clients received; it saves
# pictures of the screen (e2e-*.png) beside the results for people to look at.
#   QV_JOBS         parallel build jobs (default 2)
#   QV_E2E_FILTER   gtest filter for the scenarios (default: all)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/wine-display.sh"
build="$root/build-win32"
native="$root/build"
jobs="${QV_JOBS:-2}"
results="$build/test-results"
work="$build/e2e"
installed="$work/安装 目录"

# The programs: the installation, the test driver with the test chat client, and the server (a Linux
# program, from the native build).
bash "$root/scripts/win32-dist.sh" >/dev/null
cmake --build "$build" --target test_quorvin_wine fakechat -j"$jobs"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$native" --target quorvin-server -j"$jobs" >/dev/null
server_bin="$(find "$native" -name quorvin-server -type f -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1)"
[ -n "$server_bin" ] || { echo "win32-e2e: quorvin-server was not built" >&2; exit 1; }

export WINEPREFIX="$build/wine-e2e-$$"
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export LC_ALL=zh_CN.UTF-8
unset DISPLAY

xvfb_pid=""
server_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$work/server"
}
trap cleanup EXIT

start_virtual_display 1280x1024x24 win32-e2e

wineboot -i >/dev/null 2>&1
# The driver and every program it starts share one Wine virtual desktop: without a window manager,
# plain X11 windows wait for state changes that never come, and a picture of the desktop shows all.
wine reg add 'HKCU\Software\Wine\AppDefaults\test_quorvin_wine.exe\Explorer' /v Desktop /d Program /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Program /d 1280x1024 /f >/dev/null 2>&1
wineserver -w

# The company: an administrator, the agent the scenarios log in as, the sample knowledge base and an
# answer with a picture.
rm -rf "$work"
mkdir -p "$installed" "$work/server" "$results"
cp -r "$build/dist/." "$installed/"
data="$work/server/data"
agent="王小二@acme"
password="kefu123"
admin() { "$server_bin" --data "$data" "$@" >/dev/null; }
admin add-company acme "Acme"
admin add-user admin@acme secret --admin
admin add-user "$agent" "$password"
admin load-sample admin@acme
admin add-answer admin@acme public 产品介绍 产品图片 这是我们的新产品，请看图片。 "$root/tests/wine/e2e/product.png"

"$server_bin" --data "$data" --port 0 >"$work/server/stdout" 2>"$work/server/stderr" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$work/server/stdout")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "win32-e2e: quorvin-server did not start" >&2; cat "$work/server/stderr" >&2; exit 1; }

rm -f "$results"/e2e-*.png "$results/test_quorvin_wine.xml"
status=0
started=$SECONDS
(cd "$build/tests/wine" &&
  QUORVIN_SERVER_URL="http://127.0.0.1:$port" QV_AGENT="$agent" QV_PASSWORD="$password" \
  QV_DIST="$(winepath -w "$installed" 2>/dev/null)" QV_WORK="$(winepath -w "$work" 2>/dev/null)" \
  QV_RESULTS="$(winepath -w "$results" 2>/dev/null)" \
    timeout 900 wine test_quorvin_wine.exe --gtest_filter="${QV_E2E_FILTER:-*}" \
      --gtest_output="xml:$(winepath -w "$results/test_quorvin_wine.xml" 2>/dev/null)") || status=1
echo "win32-e2e: scenarios took $((SECONDS - started)) s"
[ "$status" -eq 0 ] || echo "win32-e2e: test_quorvin_wine FAILED under Wine (pictures in $results)" >&2
exit $status
