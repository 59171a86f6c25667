// How the backend's own files reach each other: window.cpp owns the window and starts and
// stops sound and images with it. Nothing outside engine/platform/ includes this.
#pragma once

namespace engine::platform::backend {

// True while the window, and so its GL context, exists.
bool windowAlive();

// Opens the sound device, falling back to a silent one so that sounds still load.
void startAudio();
// Frees every sound and closes the device.
void stopAudio();

// Forgets every texture; deletes them from GL only while the context still exists.
void releaseImages(bool contextAlive);

}  // namespace engine::platform::backend
