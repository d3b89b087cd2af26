// The message of a port that could not be opened (caption "Fehler", stop icon): the sentence
// that sends the user to the port settings, and a second paragraph that names the device and,
// in German, why it did not open.
#pragma once

#include <string>

#include "platform/open_failure.h"

namespace korvane {

// The first paragraph alone when no failure was recorded (an empty device).
std::string PortOpenFailedText(const OpenFailure& failure);

}  // namespace korvane
