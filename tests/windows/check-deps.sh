#!/usr/bin/env bash
# Checks what `scripts/build-deps.sh windows` built: builds a small program against its
# freeglut, SDL2, SDL2_mixer and stb with MinGW-w64, through engine/platform/windows/
# toolchain.cmake and dependencies.cmake as the game's build will, with the desktop's
# hardening flags; fails when the program needs a DLL that Windows does not have (GCC's
# runtime, libstdc++, winpthread, libssp or one of the libraries). Then runs it in wine, in a
# wine prefix of its own made in a temporary folder, on a private Xvfb display: a freeglut
# window whose GL clear it reads back, a WAV from memory played through SDL2_mixer on SDL's
# disk driver, whose file must hold exactly that sound, WAV the only music SDL2_mixer reads,
# the gamepads started, a PNG written and read back by stb, and std::thread with std::mutex.
# Prints how long making the wine prefix and running the program took.
# Not run by ctest: it needs MinGW-w64 and wine, which `make test` does not install.
set -euo pipefail

fail() {
  echo "check-deps.sh: $*" >&2
  exit 1
}

repo=$(cd "$(dirname "$0")/../.." && pwd)
cache=${VORLANE_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane/windows-deps}
[ -f "$cache/prefix/lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake" ] ||
  fail "no Windows dependencies in $cache/prefix: run scripts/build-deps.sh windows first"
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump wine wineboot wineserver \
  xvfb-run; do
  command -v "$tool" > /dev/null || fail "no $tool: run scripts/build-deps.sh windows first"
done

out=$cache/check
mkdir -p "$out"
cat > "$out/CMakeLists.txt" << 'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(VorlaneWindowsCheck C CXX)
set(CMAKE_CXX_STANDARD 17)
include(${VORLANE_SOURCE}/engine/platform/windows/dependencies.cmake)
add_executable(check check.cpp stb.c)
# The desktop's hardening but -z relro,now, which MinGW's PE linker refuses: the stack
# protector and _FORTIFY_SOURCE, whose runtime MinGW has in libssp, which must be linked in.
target_compile_options(check PRIVATE -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wconversion -Werror>)
target_link_libraries(check PRIVATE PkgConfig::GLUT OpenGL::GL PkgConfig::SDL2_MIXER
  PkgConfig::SDL2 PkgConfig::STB)
CMAKE
cat > "$out/stb.c" << 'C'
/* stb's implementation, as a program built on the prefix compiles it in; its warnings are
 * not ours. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
C
cat > "$out/check.cpp" << 'CPP'
#define SDL_MAIN_HANDLED
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int Rate = 22050;
constexpr int Samples = 2048;
constexpr int DataBytes = Samples * 2;
constexpr int Width = 160;
constexpr int Height = 120;

int status = 1;

void put32(unsigned char* at, unsigned value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A mono 16-bit WAV of a square wave of +-8000, whole in memory, as the game's sounds are
// files: the script finds exactly these samples in what the disk driver wrote.
size_t makeWav(unsigned char* wav) {
  static const unsigned char header[45] =
      "RIFF....WAVEfmt \x10\0\0\0\x01\0\x01\0........\x02\0\x10\0data....";
  std::memcpy(wav, header, 44);
  put32(wav + 4, 36 + DataBytes);
  put32(wav + 24, Rate);
  put32(wav + 28, Rate * 2);
  put32(wav + 40, DataBytes);
  for (int i = 0; i < Samples; ++i) {
    int value = (i / 16) % 2 ? 8000 : -8000;
    wav[44 + 2 * i] = static_cast<unsigned char>(value & 0xff);
    wav[45 + 2 * i] = static_cast<unsigned char>((value >> 8) & 0xff);
  }
  return 44 + DataBytes;
}

bool failed(const char* what) {
  std::printf("FAIL %s: %s\n", what, SDL_GetError());
  return false;
}

bool playSound() {
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return failed("SDL_Init(SDL_INIT_AUDIO)");
  std::printf("SDL %d.%d.%d, audio driver %s\n", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
              SDL_PATCHLEVEL, SDL_GetCurrentAudioDriver());
  for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
    if (std::strcmp(Mix_GetMusicDecoder(i), "WAVE") != 0) {
      std::printf("FAIL SDL2_mixer reads %s music: WAV only was wanted\n", Mix_GetMusicDecoder(i));
      return false;
    }
  }
  if (Mix_OpenAudio(Rate, AUDIO_S16LSB, 1, 512) != 0) return failed("Mix_OpenAudio");
  static unsigned char wav[44 + DataBytes];
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav, static_cast<int>(makeWav(wav))), 1);
  if (chunk == nullptr || chunk->alen != DataBytes) return failed("Mix_LoadWAV_RW");
  if (Mix_PlayChannel(-1, chunk, 0) < 0) return failed("Mix_PlayChannel");
  while (Mix_Playing(-1) != 0) SDL_Delay(5);
  std::printf("a %u-byte sound loaded from memory and played\n", chunk->alen);
  Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    return failed("SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER)");
  std::printf("gamepads started, %d joysticks\n", SDL_NumJoysticks());
  SDL_Quit();
  return true;
}

void appendPng(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// A 2x2 RGB image through stb's PNG writer and back through its decoder.
bool pngRoundTrip() {
  const unsigned char pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  std::string png;
  if (stbi_write_png_to_func(appendPng, &png, 2, 2, 3, pixels, 6) == 0) {
    std::printf("FAIL stb wrote no PNG\n");
    return false;
  }
  int width = 0, height = 0, channels = 0;
  unsigned char* read =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                            static_cast<int>(png.size()), &width, &height, &channels, 3);
  bool same = read != nullptr && width == 2 && height == 2 && std::memcmp(read, pixels, 12) == 0;
  stbi_image_free(read);
  if (!same) {
    std::printf("FAIL stb read back another image from its %zu-byte PNG\n", png.size());
    return false;
  }
  std::printf("stb: a %zu-byte PNG written and read back\n", png.size());
  return true;
}

bool threads() {
  std::mutex mutex;
  int counted = 0;
  auto count = [&] {
    for (int i = 0; i < 100000; ++i) {
      std::lock_guard<std::mutex> hold(mutex);
      ++counted;
    }
  };
  std::thread worker(count);
  count();
  worker.join();
  if (counted != 200000) {
    std::printf("FAIL two threads under a std::mutex counted %d of 200000\n", counted);
    return false;
  }
  std::printf("std::thread and std::mutex: two threads counted 200000\n");
  return true;
}

// Clears to a colour no default has, reads the middle pixel back, and leaves the loop.
void display() {
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(Width / 2, Height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  std::printf("GL %s on %s: the cleared %dx%d window reads %d %d %d\n",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), glutGet(GLUT_WINDOW_WIDTH),
              glutGet(GLUT_WINDOW_HEIGHT), pixel[0], pixel[1], pixel[2]);
  glutSwapBuffers();
  bool cleared = std::abs(pixel[0] - 64) <= 1 && std::abs(pixel[1] - 128) <= 1 &&
                 std::abs(pixel[2] - 191) <= 1;
  bool sized = glutGet(GLUT_WINDOW_WIDTH) == Width && glutGet(GLUT_WINDOW_HEIGHT) == Height;
  if (!cleared) std::printf("FAIL the window did not read back as cleared\n");
  if (!sized) std::printf("FAIL the window is not the size asked for\n");
  status = cleared && sized ? 0 : 1;
  glutLeaveMainLoop();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Windows' own GL header stops at 1.1: later names come from glext.h.
  static_assert(GL_CLAMP_TO_EDGE == 0x812F && GL_ALIASED_LINE_WIDTH_RANGE == 0x846E, "glext.h");
  if (!threads() || !pngRoundTrip() || !playSound()) return 1;
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(Width, Height);
  glutCreateWindow("check-deps");
  glutDisplayFunc(display);
  glutMainLoop();
  if (status == 0) std::printf("OK\n");
  return status;
}
CPP

build=$out/build
rm -rf "$build"
cmake -S "$out" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/engine/platform/windows/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORLANE_SOURCE="$repo" -DVORLANE_WINDOWS_DEPS="$cache" \
  > "$out/build.log" 2>&1 ||
  fail "configuring the check against $cache/prefix failed: see $out/build.log"
cmake --build "$build" >> "$out/build.log" 2>&1 ||
  fail "building the check failed: see $out/build.log"
exe=$build/check.exe
echo "Linked $exe, $(stat -c %s "$exe") bytes"

# A wine of our own, gone afterwards, without wine's offers to install Mono and Gecko. It is
# made and the program run on one display: wine's desktop process, which wineboot starts,
# stays on the display it was started on, and windows open there. Its windows are left
# unmanaged: Xvfb has no window manager, for which wine waits 2 s as each window closes.
tmp=$(mktemp -d)
export WINEPREFIX=$tmp/wine WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
cleanup() {
  wineserver -k 2> /dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
sound=$tmp/sound.raw
export exe tmp
# shellcheck disable=SC2016 # expanded by the shell inside the display
run_in_wine='
  date +%s.%N > "$tmp/started"
  wineboot --init > "$tmp/wineboot.log" 2>&1 || exit 125
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >> "$tmp/wineboot.log" 2>&1 ||
    exit 125
  date +%s.%N > "$tmp/made"
  wine "$exe" > "$tmp/run.log" 2> "$tmp/run.err"
  status=$?
  date +%s.%N > "$tmp/finished"
  exit $status'
status=0
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$sound xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c "$run_in_wine" || status=$?
if [ "$status" = 125 ]; then
  cat "$tmp/wineboot.log" >&2
  fail "wineboot could not make a wine prefix"
fi

# Every DLL the program imports must be one that Windows has: one that wine, which stands in
# for all of Windows' own, put in the prefix's system32. (Before the run's own verdict: a DLL
# that is not there is why a program does not start.)
system32=$WINEPREFIX/drive_c/windows/system32
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || fail "objdump lists no DLL that $exe imports"
for dll in $imports; do
  find "$system32" -maxdepth 1 -iname "$dll" | grep -q . ||
    fail "$exe needs $dll, which Windows does not have: link it in"
done
echo "It imports only Windows' own DLLs: $(echo "$imports" | tr '\n' ' ')"

if [ "$status" != 0 ]; then
  cat "$tmp/run.log" "$tmp/run.err"
  fail "the program failed in wine (exit status $status)"
fi
cat "$tmp/run.log"
[ "$(tail -n 1 "$tmp/run.log" | tr -d '\r')" = OK ] || fail "the program ended without saying OK"

# The disk driver writes what the device was given: the square wave's samples, exactly as
# many of each as the WAV holds, and silence around them.
[ -s "$sound" ] || fail "SDL's disk driver wrote nothing to $sound"
read -r high low other < <(od -An -v -td2 -w2 "$sound" |
  awk '$1 == 8000 { h++ } $1 == -8000 { l++ } $1 != 8000 && $1 != -8000 && $1 != 0 { o++ }
       END { print h + 0, l + 0, o + 0 }')
if [ "$high" != 1024 ] || [ "$low" != 1024 ] || [ "$other" != 0 ]; then
  fail "the sound out was not the WAV played: $high samples at 8000, $low at -8000, $other else"
fi
echo "The disk driver's file holds the WAV's 2048 samples"

awk -v a="$(cat "$tmp/started")" -v b="$(cat "$tmp/made")" -v c="$(cat "$tmp/finished")" \
  'BEGIN { printf "wine: the prefix made in %.1f s, the program run in %.1f s\n", b - a, c - b }'
echo OK
