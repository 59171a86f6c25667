/* stb's image decoder and PNG writer, whose implementation the desktop takes from the
 * machine's libstb: the Windows build compiles it here. Not our code, so its warnings are not
 * ours either (see engine/CMakeLists.txt). */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
