#pragma once

// The engine's process-wide set-up and tear-down, called once each by the application object around the
// engine's life: start-up creates the process-wide mutex (when missing), records the engine clock's start,
// creates the engine settings (with the debug drawing of visuals and world bounds off and that of update
// bounds on), initialises the XML parser, builds the platform identification string, creates the
// thread-local key, sets up the HTTP transfer library and registers the in-memory database file system
// (map/QxMemoryVfs.h); shut-down releases them in the reverse order. Main thread, before and after any
// other engine thread.
void qxEngineStartUp();
void qxEngineShutDown();
