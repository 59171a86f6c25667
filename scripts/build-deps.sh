#!/usr/bin/env bash
# Builds, once, the libraries a platform other than the desktop links, from Debian's own
# sources, fetched with `apt-get source` (apt checks them against the archive's signed
# indexes). The version built is the one the desktop build links (the installed binary
# package's source), else the newest the archive has.
#
# `build-deps.sh web`: SDL2 and SDL2_mixer built with Debian's emscripten into a prefix of
# static libraries, headers, pkg-config files and CMake packages. SDL2 has the browser's
# video, audio and gamepads and no threads; SDL2_mixer reads WAV and nothing else, being all
# the game plays.
# `build-deps.sh windows`: freeglut, SDL2 and SDL2_mixer (WAV alone again) cross-compiled for
# 64-bit Windows with Debian's MinGW-w64 and our toolchain file
# (engine/platform/windows/toolchain.cmake), as static libraries with their CMake packages;
# and stb's headers, copied from the machine's libstb-dev, whose implementation the program
# compiles in.
#
# Each platform has one cache folder, the user's ~/.cache/vorlane/web-deps/ or windows-deps/
# (XDG_CACHE_HOME is honoured, VORLANE_WEB_DEPS and VORLANE_WINDOWS_DEPS move them), so that
# every checkout, a fresh clone too, builds on it: the apt setup that knows the sources, the
# downloads, the build logs and the prefix. The machine's apt setup is only read.
# A second run does nothing: each library has a stamp of its source version, of this script
# and of the compilers, and is built again only when one of them changes. Installs what it
# needs from Debian, through sudo when not root, as scripts/install-deps.sh does.
set -euo pipefail

fail() {
  echo "build-deps.sh: $*" >&2
  exit 1
}

# What building takes, for both platforms; then each platform's own.
packages=(
  cmake      # the libraries' own build
  make       # what CMake's Makefiles run
  dpkg-dev   # dpkg-source, which unpacks what apt-get source fetches and applies Debian's patches
  xz-utils   # the source tarballs are xz
)
web_packages=(
  emscripten # emcc, emcmake, emmake: Debian's 3.1.6, with clang, lld and binaryen
  pkg-config # the check links the prefix through its .pc files
)
windows_packages=(
  g++-mingw-w64-x86-64-posix # MinGW-w64's GCC 12 with posix threads, its headers and libraries
  libstb-dev                 # stb's headers, copied into the prefix
  wine                       # tests/windows/check-deps.sh runs its program in wine
  wine64                     #   (wine's 64-bit half)
  xvfb                       #   on a virtual display,
  xauth                      #   which xvfb-run needs
)

platform=${1:-}
case "$platform" in
  web)
    cache=${VORLANE_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane/web-deps}
    packages+=("${web_packages[@]}")
    name=Web for_whom="the browser"
    ;;
  windows)
    cache=${VORLANE_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane/windows-deps}
    packages+=("${windows_packages[@]}")
    name=Windows for_whom=Windows
    ;;
  *)
    echo "usage: $0 web|windows" >&2
    exit 2
    ;;
esac

repo=$(cd "$(dirname "$0")/.." && pwd)
prefix=$cache/prefix
apt_dir=$cache/apt
jobs=${JOBS:-$(nproc)}
self_sum=$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)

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
      fail "installing ${missing[*]} needs root and there is no sudo: run  su -c '$0 $platform'"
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
  configure=(emcmake cmake)
}

# The compilers named by the toolchain file, known by their packages' versions (the
# compilers' own --version says no more than 12-posix), and the toolchain file itself.
mingw_env() {
  local toolchain=$repo/engine/platform/windows/toolchain.cmake compiler
  [ -f "$toolchain" ] || fail "no $toolchain"
  for compiler in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix; do
    "$compiler" --version > /dev/null 2>&1 || fail "$compiler does not run though it was installed"
  done
  mingw_version="$(dpkg-query -W -f='${Package} ${Version}; ' g++-mingw-w64-x86-64-posix \
    mingw-w64-x86-64-dev)toolchain $(sha256sum "$toolchain" | cut -d' ' -f1)"
  configure=(cmake "-DCMAKE_TOOLCHAIN_FILE=$toolchain")
}

# Configures, builds and installs one CMake project into the prefix with the platform's
# toolchain.
cmake_build() {
  local source_tree=$1 build=$2
  shift 2
  rm -rf "$build"
  "${configure[@]}" -S "$source_tree" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "$@" > "$build.log" 2>&1 || fail "configuring $(basename "$build") failed: see $build.log"
  cmake --build "$build" -j "$jobs" >> "$build.log" 2>&1 ||
    fail "building $(basename "$build") failed: see $build.log"
  cmake --install "$build" >> "$build.log" 2>&1 ||
    fail "installing $(basename "$build") failed: see $build.log"
}

# The browser's SDL2: its video, audio and gamepads, no threads.
web_sdl_options=(
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
  -DSDL_AUDIO=ON -DSDL_JOYSTICK=ON -DSDL_HIDAPI=OFF -DSDL_HAPTIC=OFF
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
)

# Windows' SDL2 keeps all it has on the desktop: its own video (whose hidden helper window
# the gamepad code needs), WASAPI, DirectSound and winmm audio and the disk writer the tests
# use, XInput, DirectInput, raw input and HIDAPI gamepads. No SDL2main: the game has a main of
# its own and never lets SDL's header rename it.
windows_sdl_options=(
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL2_DISABLE_SDL2MAIN=ON
)

mixer_options=(
  -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF
  -DSDL2MIXER_WAVE=ON
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF
)

# freeglut named glut, as on the desktop: libglut.a, glut.pc, with FreeGLUT::freeglut_static
# in its CMake package (which asks for FREEGLUT_STATIC, the header's switch to a static link).
glut_options=(
  -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON -DFREEGLUT_BUILD_DEMOS=OFF
  -DFREEGLUT_REPLACE_GLUT=ON
)

# SDL2_mixer's own build writes a pkg-config file only for a shared library: this one is
# that file for the browser's static one, whose codecs need nothing more. It names the archive
# by its path: emcc takes -lSDL2_mixer for its own port of the library, which it would
# download. (The Windows build finds the libraries through their CMake packages.)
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
  echo "Building $source $version for $for_whom"
  tree=$(fetch_source "$source" "$version")
  mkdir -p "$cache/build" "$cache/stamps"
  cmake_build "$tree" "$cache/build/$source" "$@"
  "$after" "$tree" "$version"
  rm -rf "$tree" "$cache/src/${source}_"* "$cache/build/$source"
  echo "$stamp" > "$cache/stamps/$source"
}

# stb's headers, as the machine's libstb-dev has them, in the prefix's include/stb/.
copy_stb_headers() {
  local stamp
  stamp="libstb-dev $(dpkg-query -W -f='${Version}' libstb-dev); script $self_sum"
  [ "$(cat "$cache/stamps/libstb-dev" 2>/dev/null)" = "$stamp" ] && return 0
  [ -f /usr/include/stb/stb_image.h ] ||
    fail "no /usr/include/stb/stb_image.h though libstb-dev was installed"
  rm -rf "$prefix/include/stb"
  mkdir -p "$prefix/include"
  cp -R /usr/include/stb "$prefix/include/stb"
  echo "$stamp" > "$cache/stamps/libstb-dev"
}

build_web() {
  emscripten_env
  mkdir -p "$cache/stamps"
  sdl_version=$(wanted_version libsdl2 libsdl2-2.0-0)
  sdl_stamp="libsdl2 $sdl_version; script $self_sum; $emcc_version"
  if [ "$(cat "$cache/stamps/libsdl2" 2>/dev/null)" != "$sdl_stamp" ]; then
    # A new SDL2 starts a new prefix, so nothing of the old one is left to be linked, and
    # SDL2_mixer is built again on it.
    rm -rf "$prefix" "$cache/stamps"
  fi
  build_library libsdl2 "$sdl_version" "$sdl_stamp" : "${web_sdl_options[@]}"
  mixer_version=$(wanted_version libsdl2-mixer libsdl2-mixer-2.0-0)
  build_library libsdl2-mixer "$mixer_version" "libsdl2-mixer $mixer_version; on $sdl_stamp" \
    mixer_pkg_config "${mixer_options[@]}"
}

build_windows() {
  mingw_env
  mkdir -p "$cache/stamps"
  sdl_version=$(wanted_version libsdl2 libsdl2-2.0-0)
  sdl_stamp="libsdl2 $sdl_version; script $self_sum; $mingw_version"
  if [ "$(cat "$cache/stamps/libsdl2" 2>/dev/null)" != "$sdl_stamp" ]; then
    # A new SDL2 or new compilers start a new prefix, and everything is built again on it.
    rm -rf "$prefix" "$cache/stamps"
  fi
  build_library libsdl2 "$sdl_version" "$sdl_stamp" : "${windows_sdl_options[@]}"
  mixer_version=$(wanted_version libsdl2-mixer libsdl2-mixer-2.0-0)
  build_library libsdl2-mixer "$mixer_version" "libsdl2-mixer $mixer_version; on $sdl_stamp" \
    : "${mixer_options[@]}"
  # freeglut's library package is named after its soname: bookworm's is libglut3.12.
  glut_version=$(wanted_version freeglut libglut3.12)
  build_library freeglut "$glut_version" \
    "freeglut $glut_version; script $self_sum; $mingw_version" : "${glut_options[@]}"
  copy_stb_headers
}

install_packages
"build_$platform"
echo "$name dependencies in $prefix"
