// The hook through which code deep in a long operation (the transfer engine, the text upload)
// lets the window system handle its pending events. The program installs a hook that runs its
// event loop once; without one, pumping does nothing.
#pragma once

extern "C" {

typedef void (*MessagePumpHook)(void);

// Installs the hook (null removes it) and returns the one it replaces.
MessagePumpHook SetMessagePumpHook(MessagePumpHook hook);

// Handles pending window events through the installed hook, if any.
void PumpPendingMessages(void);
}
