/* stb_image built here with the fuzzers' coverage and sanitizers, so that they see inside the
   decoder the engine links from the system's libstb; the same source. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
