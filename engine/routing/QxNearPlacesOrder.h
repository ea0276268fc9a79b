#pragma once

#include "routing/QxNearPlace.h"

#include <vector>

// Orders of near places. Both are strict weak orderings and stable: places that compare equal keep the
// order they came in.

// Ascending distance.
void sortNearPlacesByDistance(std::vector<QxNavigationModule::QxNearPlace>& places);

// Around a turn: the places on one side of the reference angle (the direction that halves the inner angle
// of the corner), then those on the other side, each side from the reference outwards, and places whose
// angles agree to a hundredth of a degree by distance. `rightSideFirst`: the side at or to the right of the
// reference (difference >= 0) comes first, else the side to its left.
void sortNearPlacesByAngle(std::vector<QxNavigationModule::QxNearPlace>& places, double reference,
                           bool rightSideFirst);
