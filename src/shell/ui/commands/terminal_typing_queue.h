// The text upload's way into the window system: the pending Qt events handled, and each
// character queued to the terminal window as a typed key, which takes the way of a key the
// user types (the view back to the newest lines first, so the character is sent, not only
// stored). A character still queued when the terminal window goes is dropped with it.
#pragma once

#include <cstdint>

#include "shell/commands/text_upload.h"

namespace korvane {

class ComInterior;

class TerminalTypingQueue final : public TypingQueue {
 public:
  explicit TerminalTypingQueue(ComInterior& terminal) : terminal_(terminal) {}

  void HandlePendingEvents() override;
  bool Ready() override;
  void WaitForEvents() override;
  void PostTypedChar(uint8_t ch) override;

 private:
  ComInterior& terminal_;
};

}  // namespace korvane
