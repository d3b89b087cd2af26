/*
 * Holds one process-wide hook in an atomic pointer; pumping loads it once, then tests and calls
 * that copy.
 */
#include "platform/message_pump.h"

#include <atomic>

namespace {
std::atomic<MessagePumpHook> installed_hook{nullptr};
}

extern "C" MessagePumpHook SetMessagePumpHook(MessagePumpHook hook) {
  return installed_hook.exchange(hook);
}

extern "C" void PumpPendingMessages(void) {
  if (MessagePumpHook hook = installed_hook.load()) hook();
}
