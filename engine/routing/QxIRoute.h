#pragma once

#include "foundation/QxReferenced.h"

namespace QxRoutingModule {

// A computed route: legs, one per destination reached, each made of segments along the routing graph.
// Made by the routing solver and only read afterwards; its operations come with the route computation.
class QxIRoute : public QxEngine::QxReferenced
{
};

} // namespace QxRoutingModule
