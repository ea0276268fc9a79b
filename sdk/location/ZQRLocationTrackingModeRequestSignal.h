#pragma once
// The request lives with the camera control, below every view that moves the camera itself (the building and
// floor selector among them); the bridge that acts on it still finds it here.
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
