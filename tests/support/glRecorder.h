// A recording stand-in for the GL and GLUT calls the game and the engine core make. Each
// call is kept with its arguments; the model-view matrix is tracked so that a test can ask
// where a sphere or vertex ended up in playfield units.
#pragma once

#include <string>
#include <vector>

namespace glrec {

struct Call {
  std::string name;
  std::vector<double> args;
  // Model-view placement of the origin (x, y, z) at the time of the call.
  double at[3] = {0, 0, 0};
};

const std::vector<Call>& calls();
void clear();
// Calls with this name, in order.
std::vector<Call> named(const std::string& name);
size_t count(const std::string& name);
// Names of all calls, in order; handy for order checks.
std::vector<std::string> names();
// Stops (or resumes) keeping calls, for long runs that never read them.
void setRecording(bool on);
// What glGetFloatv says of GL_ALIASED_LINE_WIDTH_RANGE; clear() restores 1 to 64.
void setLineWidthRange(float low, float high);

}  // namespace glrec
