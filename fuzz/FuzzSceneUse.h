#pragma once

class FuzzArchiveHost;
class QxObject;

// What a frame does with a scene read from a bundle, once it is attached: the transform and bound passes,
// the cull into the host's render bins, the realisation of every culled visual by the null renderer (which
// draws nothing), and a walk over every triangle of every visual as picking makes it. Nothing for an object
// that is not a spatial (or null). Main thread.
void fuzzUseScene(FuzzArchiveHost& host, QxObject* object);
