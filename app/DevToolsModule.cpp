// The developer tools' module, zemti-devtools.so: the objects of the tool
// libraries built on the window toolkit, linked whole (CMakeLists.txt), whose
// subsystems register as the game loads it (tools/launch/DevToolsModule.h).
// This file only gives the module a source of its own.
