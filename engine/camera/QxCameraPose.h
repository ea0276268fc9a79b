#pragma once

#include "cameramodifiers/QxCameraState.h"

// The pose a manipulator computes during one event is the camera record that the modifiers work on: one
// class under the camera's name for it, so that the manipulators' own steps and the shared modifiers run
// in one list.
using QxCameraPose = QxCameraState;
