// The net tests' loopback game server (tests/net/TestGameServer.h), compiled into this program too
// so that a whole game run by the executable can talk to it.
#include "tests/net/TestGameServer.cpp"
