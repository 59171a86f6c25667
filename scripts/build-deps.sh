#!/usr/bin/env bash
# Builds, once, the libraries a platform other than the desktop links. `build-deps.sh web`:
# Debian's own SDL2 and SDL2_mixer sources, fetched with `apt-get source` (apt checks them
# against the archive's signed indexes) and built with Debian's emscripten into a prefix of
# static libraries, headers, pkg-config files and CMake packages. SDL2 has the browser's
# video, audio and gamepads and no threads; SDL2_mixer reads WAV and nothing else, being all
# the game plays. The version built is the one the desktop build links (the installed
# libsdl2-2.0-0's source), else the newest the archive has.
#
# Everything lives in one cache folder, the user's ~/.cache/vorlane/web-deps/ (XDG_CACHE_HOME
# is honoured, VORLANE_WEB_DEPS moves it), so that every checkout, a fresh clone too, builds
# on it: the apt setup that knows the sources, the downloads, the build logs and the prefix.
# The machine's apt setup is only read.
# A second run does nothing: each library has a stamp of its source version and of this
# script, and is built again only when one of them changes. Installs what it needs from
# Debian, through sudo when not root, as scripts/install-deps.sh does.
set -euo pipefail

fail() {
  echo "build-deps.sh: $*" >&2
  exit 1
}

[ "${1:-}" = web ] || {
  echo "usage: $0 web" >&2
  exit 2
}

cache=${VORLANE_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane/web-deps}
prefix=$cache/prefix
apt_dir=$cache/apt
jobs=${JOBS:-$(nproc)}
self_sum=$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)

packages=(
  emscripten # emcc, emcmake, emmake: Debian's 3.1.6, with clang, lld and binaryen
  cmake      # SDL2's and SDL2_mixer's own build, through emcmake
  make       # what CMake's Makefiles run
  pkg-config # the check links the prefix through its .pc files
  dpkg-dev   # dpkg-source, which unpacks what apt-get source fetches and applies Debian's patches
  xz-utils   # the source tarballs are xz
)

install_packages() {
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo > /dev/null ||
      fail "installing ${missing[*]} needs root and there is no sudo: run  su -c '$0 web'"
    sudo=(sudo)
  fi
  export PATH="/usr/local/sbin:/usr/sbin:/sbin:$PATH"
  export DEBIAN_FRONTEND=noninteractive
  if ! compgen -G '/var/lib/apt/lists/*_Packages*' > /dev/null; then
    "${sudo[@]}" apt-get update
  fi
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
      fail "could not install ${missing[*]}"
  fi
}

# The machine's binary sources of this release (its codename, and codename-updates,
# -security and the like), as deb-src lines with the same keyring. Both formats: one-line
# .list entries and deb822 .sources stanzas. Other vendors' suites are left out: they seldom
# publish sources, and SDL is Debian's.
machine_source_lines() {
  local codename files=()
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d "\"'")
  [ -n "$codename" ] || fail "no VERSION_CODENAME in /etc/os-release to pick the apt sources by"
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  files+=(/etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local file
  for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    case "$file" in
      *.sources) awk -v codename="$codename" -f <(deb822_program) "$file" ;;
      *) awk -v codename="$codename" -f <(one_line_program) "$file" ;;
    esac
  done | awk '!seen[$0]++'
}

emit_program() {
  cat << 'AWK'
function emit(uri, suite, comps, key) {
  if (suite != codename && index(suite, codename "-") != 1) return
  print "deb-src " (key != "" ? "[signed-by=" key "] " : "") uri " " suite " " comps
}
AWK
}

one_line_program() {
  emit_program
  cat << 'AWK'
$1 != "deb" { next }
{
  key = ""; line = $0; sub(/^[ \t]*deb[ \t]+/, "", line)
  if (line ~ /^\[/) {
    options = substr(line, 2, index(line, "]") - 2); line = substr(line, index(line, "]") + 1)
    n = split(options, option, /[ \t]+/)
    for (i = 1; i <= n; i++) if (option[i] ~ /^signed-by=/) key = substr(option[i], 11)
  }
  n = split(line, word, /[ \t]+/); first = (word[1] == "") ? 2 : 1
  comps = ""; for (i = first + 2; i <= n; i++) comps = comps (comps == "" ? "" : " ") word[i]
  emit(word[first], word[first + 1], comps, key)
}
AWK
}

deb822_program() {
  emit_program
  cat << 'AWK'
function flush(  u, s, nu, ns, i, j) {
  if (f["types"] ~ /(^| )deb( |$)/ && tolower(f["enabled"]) != "no") {
    nu = split(f["uris"], u, /[ \t]+/); ns = split(f["suites"], s, /[ \t]+/)
    for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) emit(u[i], s[j], f["components"], f["signed-by"])
  }
  delete f
}
/^#/ { next }
/^[ \t]*$/ { flush(); next }
/^[^ \t]/ {
  field = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1)
  gsub(/^[ \t]+|[ \t]+$/, "", value); f[field] = value; next
}
END { flush() }
AWK
}

apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)

# A private apt: the machine's sources as deb-src, their indexes in the cache. Updated
# when there are none yet, when the machine's sources changed, or when asked to (a version
# that is not there).
private_apt_update() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local lines
  lines=$(machine_source_lines)
  [ -n "$lines" ] || fail "no apt source of this release in /etc/apt to derive a deb-src entry from"
  if [ "${1:-}" = force ] || [ "$lines" != "$(cat "$apt_dir/sources.list" 2>/dev/null)" ] ||
    ! compgen -G "$apt_dir/lists/*_Sources*" > /dev/null; then
    printf '%s\n' "$lines" > "$apt_dir/sources.list"
    apt-get "${apt_options[@]}" -q update > "$apt_dir/update.log" 2>&1 ||
      fail "apt-get update of the deb-src sources failed: see $apt_dir/update.log"
  fi
}

newest_source_version() {
  apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null |
    awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# The source version to build: the one the desktop build links when it is installed.
wanted_version() {
  local source=$1 binary=$2 version
  version=$(dpkg-query -W -f='${db:Status-Abbrev}${source:Version}' "$binary" 2>/dev/null |
    sed -n 's/^ii *//p' || true)
  if [ -z "$version" ]; then
    private_apt_update
    version=$(newest_source_version "$source")
  fi
  [ -n "$version" ] || fail "no source package $source in the archive's deb-src indexes"
  echo "$version"
}

# Fetches SOURCE=VERSION with apt-get source and unpacks it, with Debian's patches, into
# $cache/src/SOURCE-VERSION; prints that folder.
fetch_source() {
  local source=$1 version=$2 tree="$cache/src/$1-$2"
  local dsc="$cache/downloads/${source}_${version#*:}.dsc"
  mkdir -p "$cache/downloads" "$cache/src"
  if [ ! -f "$dsc" ]; then
    private_apt_update
    [ -n "$(apt-cache "${apt_options[@]}" showsrc "$source" 2>/dev/null |
      awk -v v="$version" '$1 == "Version:" && $2 == v')" ] || private_apt_update force
    (cd "$cache/downloads" && apt-get "${apt_options[@]}" -q --download-only source "$source=$version") >&2 ||
      fail "apt-get source $source=$version failed"
  fi
  rm -rf "$tree"
  dpkg-source --no-check -x "$dsc" "$tree" > /dev/null || fail "could not unpack $dsc"
  echo "$tree"
}

emscripten_env() {
  command -v emcc > /dev/null || fail "emcc is missing though emscripten was installed"
  # Debian's emcc finds acorn among Debian's node modules, which a node from elsewhere
  # does not look in. Its system libraries come built, in a cache it keeps frozen.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  emcc_version=$(emcc --version 2> /dev/null | head -n 1) || fail "emcc does not run"
}

# Configures, builds and installs one CMake project into the prefix with emscripten's toolchain.
cmake_build() {
  local source_tree=$1 build=$2
  shift 2
  rm -rf "$build"
  emcmake cmake -S "$source_tree" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" > "$build.log" 2>&1 || fail "configuring $(basename "$build") failed: see $build.log"
  cmake --build "$build" -j "$jobs" >> "$build.log" 2>&1 ||
    fail "building $(basename "$build") failed: see $build.log"
  cmake --install "$build" >> "$build.log" 2>&1 ||
    fail "installing $(basename "$build") failed: see $build.log"
}

sdl_options=(
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  -DSDL_AUDIO=ON -DSDL_JOYSTICK=ON -DSDL_HIDAPI=OFF -DSDL_HAPTIC=OFF
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
)

mixer_options=(
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF
  -DSDL2MIXER_WAVE=ON
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF
)

# SDL2_mixer's own build writes a pkg-config file only for a shared library: this one is
# that file for the static one, whose codecs need nothing more. It names the archive by its
# path: emcc takes -lSDL2_mixer for its own port of the library, which it would download.
mixer_pkg_config() {
  local tree=$1 version=$2 upstream sdl_upstream
  upstream=${version#*:} && upstream=${upstream%-*} && upstream=${upstream%%+*}
  sdl_upstream=${sdl_version#*:} && sdl_upstream=${sdl_upstream%-*} && sdl_upstream=${sdl_upstream%%+*}
  sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
    -e "s|@includedir@|\${prefix}/include|; s|@VERSION@|$upstream|; s|@SDL_VERSION@|$sdl_upstream|" \
    -e "s|@PC_REQUIRES@||; s|@PC_LIBS@||; s|-L\${libdir} -lSDL2_mixer|\${libdir}/libSDL2_mixer.a|" \
    "$tree/SDL2_mixer.pc.in" > "$prefix/lib/pkgconfig/SDL2_mixer.pc"
  grep -q 'libSDL2_mixer\.a' "$prefix/lib/pkgconfig/SDL2_mixer.pc" ||
    fail "SDL2_mixer.pc.in no longer reads as this script expects"
}

# Builds SOURCE=VERSION into the prefix unless its stamp, STAMP, says this very build is
# there; AFTER (a function, given the source tree and the version) adds to what it installed.
# The unpacked source and the build go once it is in: the downloads stay, to build again from.
build_library() {
  local source=$1 version=$2 stamp=$3 after=$4 tree
  shift 4
  [ "$(cat "$cache/stamps/$source" 2>/dev/null)" = "$stamp" ] && return 0
  echo "Building $source $version for the browser"
  tree=$(fetch_source "$source" "$version")
  mkdir -p "$cache/build" "$cache/stamps"
  cmake_build "$tree" "$cache/build/$source" "$@"
  "$after" "$tree" "$version"
  rm -rf "$tree" "$cache/src/${source}_"* "$cache/build/$source"
  echo "$stamp" > "$cache/stamps/$source"
}

install_packages
emscripten_env
mkdir -p "$cache/stamps"
sdl_version=$(wanted_version libsdl2 libsdl2-2.0-0)
sdl_stamp="libsdl2 $sdl_version; script $self_sum; $emcc_version"
if [ "$(cat "$cache/stamps/libsdl2" 2>/dev/null)" != "$sdl_stamp" ]; then
  # A new SDL2 starts a new prefix, so nothing of the old one is left to be linked, and
  # SDL2_mixer is built again on it.
  rm -rf "$prefix" "$cache/stamps"
fi
build_library libsdl2 "$sdl_version" "$sdl_stamp" : "${sdl_options[@]}"
mixer_version=$(wanted_version libsdl2-mixer libsdl2-mixer-2.0-0)
build_library libsdl2-mixer "$mixer_version" "libsdl2-mixer $mixer_version; on $sdl_stamp" \
  mixer_pkg_config "${mixer_options[@]}"
echo "Web dependencies in $prefix"
