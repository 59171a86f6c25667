#!/usr/bin/env bash
# Checks what `scripts/build-deps.sh web` built: links a small program against its SDL2 and
# SDL2_mixer with emcc, through their pkg-config files, into check.html (.js, .wasm) under
# the cache's check/ folder, which fails on any symbol left unresolved; then runs it in node,
# with webAudio.js standing in for the browser's Web Audio. The program opens audio on SDL's
# browser driver, loads a WAV from memory and plays it, and fails when the sound does not
# reach the output, when SDL2_mixer reads music of any kind but WAV, or when the gamepads do
# not start. Open check.html in a browser to run it on the browser's own audio.
# Not run by ctest: it needs emscripten, which `make test` does not install.
set -euo pipefail

fail() {
  echo "check-deps.sh: $*" >&2
  exit 1
}

repo=$(cd "$(dirname "$0")/../.." && pwd)
cache=${VORLANE_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane/web-deps}
prefix=$cache/prefix
[ -f "$prefix/lib/pkgconfig/SDL2_mixer.pc" ] ||
  fail "no web dependencies in $prefix: run scripts/build-deps.sh web first"
command -v emcc > /dev/null || fail "no emcc: run scripts/build-deps.sh web first"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

out=$cache/check
mkdir -p "$out"
cat > "$out/check.c" << 'C'
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>
#include <stdio.h>
#include <string.h>

enum { Rate = 22050, Samples = 256, DataBytes = Samples * 2 };

static void put32(unsigned char *at, unsigned value) {
    for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

/* A mono 16-bit WAV of a square wave, whole in memory, as the game's sounds are files. */
static size_t makeWav(unsigned char *wav) {
    static const unsigned char header[44] = "RIFF....WAVEfmt \x10\0\0\0\x01\0\x01\0"
                                            "........\x02\0\x10\0data....";
    memcpy(wav, header, sizeof header);
    put32(wav + 4, 36 + DataBytes);
    put32(wav + 24, Rate);
    put32(wav + 28, Rate * 2);
    put32(wav + 40, DataBytes);
    for (int i = 0; i < Samples; ++i) {
        int value = (i / 16) % 2 ? 8000 : -8000;
        wav[44 + 2 * i] = (unsigned char)(value & 0xff);
        wav[45 + 2 * i] = (unsigned char)((value >> 8) & 0xff);
    }
    return 44 + DataBytes;
}

static int failed(const char *what) {
    printf("FAIL %s: %s\n", what, SDL_GetError());
    return 1;
}

int main(void) {
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return failed("SDL_Init(SDL_INIT_AUDIO)");
    printf("SDL %d.%d.%d, audio driver %s\n", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
           SDL_PATCHLEVEL, SDL_GetCurrentAudioDriver());
    for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
        if (strcmp(Mix_GetMusicDecoder(i), "WAVE") != 0) {
            printf("FAIL SDL2_mixer reads %s music: WAV only was wanted\n", Mix_GetMusicDecoder(i));
            return 1;
        }
    }
    if (Mix_OpenAudio(Rate, AUDIO_S16SYS, 1, 512) != 0) return failed("Mix_OpenAudio");
    static unsigned char wav[44 + DataBytes];
    Mix_Chunk *chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav, (int)makeWav(wav)), 1);
    if (chunk == NULL || chunk->alen == 0) return failed("Mix_LoadWAV_RW");
    if (Mix_PlayChannel(-1, chunk, 0) < 0) return failed("Mix_PlayChannel");
    printf("a %u-byte sound loaded from memory and playing\n", chunk->alen);
    /* In node, webAudio.js asks for one buffer; a browser asks by itself. */
    double peak = EM_ASM_DOUBLE({ return typeof pullAudio === 'function' ? pullAudio() : -1; });
    if (peak >= 0) {
        printf("the output's loudest sample: %.3f\n", peak);
        if (peak < 0.1) {
            printf("FAIL the sound did not reach the output\n");
            return 1;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return failed("SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER)");
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_Quit();
    printf("OK\n");
    return 0;
}
C

read -ra flags <<< "$(PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --static --cflags --libs SDL2_mixer sdl2)"
# SDL's browser audio calls two of emscripten's JavaScript helpers that a link leaves out
# unless asked for; Debian's emcc cannot minify a page (it hands htmlmin its options as one
# list), hence MINIFY_HTML=0.
emcc -O1 -Wall -Wextra -Werror -sEXIT_RUNTIME=1 -sMINIFY_HTML=0 \
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=\$autoResumeAudioContext,\$dynCall" "$out/check.c" "${flags[@]}" -o "$out/check.html" ||
  fail "linking against $prefix failed"
echo "Linked $out/check.html"
# This emscripten's loader fetches the .wasm whenever there is a fetch, which node has had
# since 18 and which cannot read a file: without it, the loader reads the file as node does.
node --no-experimental-fetch --require "$repo/tests/web/webAudio.js" "$out/check.js" || fail "the program failed in node"
