#pragma once
// The desktop's D-Bus session bus, as SDL and the Secret Service client look for it. When there is none,
// both libraries would autolaunch one through dbus-launch under X11, which stalls the start (for seconds
// on some systems) and leaves a bus daemon behind; nothing the game does needs a bus that badly.
namespace engine {

// True when a session bus is known without starting one: DBUS_SESSION_BUS_ADDRESS names one, or the
// per-user bus socket exists at $XDG_RUNTIME_DIR/bus.
bool sessionBusKnown();

// When no session bus is known, sets DBUS_SESSION_BUS_ADDRESS to an address that fails at once, so that
// no library of this process, nor a program it starts, autolaunches one. Call before threads start.
void preventSessionBusAutolaunch();

} // namespace engine
