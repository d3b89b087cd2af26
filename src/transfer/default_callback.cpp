/*
 * Answers true whatever progress it is given, so it stops nothing.
 */
#include "transfer/default_callback.h"

namespace korvane {

bool DefaultCallback(int16_t) {
  return true;
}

}  // namespace korvane
