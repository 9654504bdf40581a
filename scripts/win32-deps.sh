#!/usr/bin/env bash
# Builds the Windows (i686) libraries the cross-build links against: SQLite, libcurl over Schannel,
# GoogleTest, Google Benchmark, plus the rapidxml headers. Each is built once from Debian's sources and cached under
# ${QV_CACHE:-~/.cache/quorvin}/win32, keyed by its source version and the compiler version, so a
# warm cache costs nothing and a new version or a fresh machine rebuilds only what changed.
# Prints the install prefixes, ';'-separated, as the last line of stdout (for -DQV_WIN32_DEPS=...).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QV_CACHE:-${HOME:-/root}/.cache/quorvin}/win32"
toolchain="$root/cmake/mingw-i686.cmake"
jobs="${QV_JOBS:-2}"
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # two runs at once share one cache

log() { echo "win32-deps: $*" >&2; }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# The version of a binary package built from the source wanted: the installed one when there is one
# (cheap to ask), else the one apt would install. Either equals its source package's version.
binary_version() {
  local version
  version="$(dpkg-query -W -f='${db:Status-Abbrev}${Version}' "$1" 2>/dev/null | sed -n 's/^ii *//p')"
  [ -n "$version" ] || version="$(apt-cache policy "$1" | awk '/Candidate:/ { print $2 }')"
  [ -n "$version" ] && [ "$version" != "(none)" ] || { log "no version known for $1"; return 1; }
  echo "$version"
}
compiler="$(i686-w64-mingw32-gcc-posix -dumpfullversion)"
recipe=1  # bump when a build recipe below changes

sqlite_version="$(binary_version libsqlite3-dev)"
curl_version="$(binary_version libcurl4-openssl-dev)"
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
rapidxml_version="$(dpkg-query -W -f='${Version}' librapidxml-dev)"
benchmark_version="$(binary_version libbenchmark-dev)"
key() { echo "$cache/$1-$2-gcc$compiler-r$recipe" | tr ':~+' '___'; }
sqlite_dir="$(key sqlite "$sqlite_version")"
curl_dir="$(key curl "$curl_version")"
gtest_dir="$(key googletest "$gtest_version")"
benchmark_dir="$(key benchmark "$benchmark_version")"
rapidxml_dir="$(echo "$cache/rapidxml-$rapidxml_version" | tr ':~+' '___')"  # headers only

ready() { [ -f "$1/.complete" ]; }
quiet() {  # runs a build step with its output in a log, shown only when the step fails
  local log="$work/step.log"
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; log "failed: $*"; return 1; }
}

# Source packages: a deb-src twin of the machine's own apt sources exists only while fetching.
fetch_sources() {  # fetch_sources DIR PACKAGE=VERSION...
  local dir="$1"; shift
  local list=/etc/apt/sources.list.d/quorvin-deb-src.sources
  local template=/etc/apt/sources.list.d/debian.sources
  [ -f "$template" ] || { log "no $template to derive a deb-src entry from"; return 1; }
  sed 's/^Types: *deb$/Types: deb-src/' "$template" | $sudo tee "$list" >/dev/null
  trap '$sudo rm -f '"$list"'; apt_get update -qq || true' EXIT
  apt_get update -qq
  (cd "$dir" && quiet apt-get source "$@")
  $sudo rm -f "$list"
  apt_get update -qq
  trap - EXIT
}

work="$cache/work"
rm -rf "$work"
mkdir -p "$work/src"

wanted=()
ready "$sqlite_dir" || wanted+=("sqlite3=$sqlite_version")
ready "$curl_dir" || wanted+=("curl=$curl_version")
ready "$benchmark_dir" || wanted+=("benchmark=$benchmark_version")
if [ ${#wanted[@]} -gt 0 ]; then
  log "fetching sources: ${wanted[*]}"
  fetch_sources "$work/src" "${wanted[@]}"
fi

if ! ready "$sqlite_dir"; then
  log "building SQLite $sqlite_version"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)"
  mkdir -p "$src/bld"
  (cd "$src/bld" && quiet ../configure --disable-tcl && quiet make sqlite3.c)
  rm -rf "$sqlite_dir" && mkdir -p "$sqlite_dir/include" "$sqlite_dir/lib"
  quiet i686-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -c "$src/bld/sqlite3.c" -o "$work/sqlite3.o"
  i686-w64-mingw32-ar rcs "$sqlite_dir/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$src/bld/sqlite3.h" "$src/bld/sqlite3ext.h" "$sqlite_dir/include/"
  touch "$sqlite_dir/.complete"
fi

if ! ready "$curl_dir"; then
  log "building libcurl $curl_version (Schannel, static)"
  src="$(find "$work/src" -maxdepth 1 -type d -name 'curl-*' | head -1)"
  rm -rf "$curl_dir"
  quiet cmake -S "$src" -B "$work/curl-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$curl_dir" -DBUILD_SHARED_LIBS=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_USE_LIBPSL=OFF -DENABLE_UNICODE=ON -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF
  quiet cmake --build "$work/curl-build" -j"$jobs"
  quiet cmake --install "$work/curl-build"
  touch "$curl_dir/.complete"
fi

if ! ready "$gtest_dir"; then
  log "building GoogleTest $gtest_version"
  rm -rf "$gtest_dir"
  quiet cmake -S /usr/src/googletest -B "$work/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_dir" -DBUILD_GMOCK=ON
  quiet cmake --build "$work/gtest-build" -j"$jobs"
  quiet cmake --install "$work/gtest-build"
  touch "$gtest_dir/.complete"
fi

if ! ready "$benchmark_dir"; then
  log "building Google Benchmark $benchmark_version"
  # Its system queries use the narrow API: built without the toolchain's UNICODE; the version is the
  # one a git checkout would report.
  src="$(find "$work/src" -maxdepth 1 -type d -name 'benchmark-*' | head -1)"
  rm -rf "$benchmark_dir"
  quiet cmake -S "$src" -B "$work/benchmark-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$benchmark_dir" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF \
    -DGIT_VERSION="${benchmark_version%%-*}" -DCMAKE_CXX_FLAGS="-D_WIN32_WINNT=0x0601"
  quiet cmake --build "$work/benchmark-build" -j"$jobs"
  quiet cmake --install "$work/benchmark-build"
  touch "$benchmark_dir/.complete"
fi

if ! ready "$rapidxml_dir"; then
  log "copying the rapidxml headers $rapidxml_version"
  rm -rf "$rapidxml_dir" && mkdir -p "$rapidxml_dir/include"
  dpkg -L librapidxml-dev | grep '\.hpp$' | while read -r header; do
    rel="${header#/usr/include/}"
    mkdir -p "$rapidxml_dir/include/$(dirname "$rel")"
    cp "$header" "$rapidxml_dir/include/$rel"
  done
  touch "$rapidxml_dir/.complete"
fi

rm -rf "$work"
echo "$sqlite_dir;$curl_dir;$gtest_dir;$benchmark_dir;$rapidxml_dir"
