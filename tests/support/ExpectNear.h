#pragma once

#include "foundation/QxVector.h"

#include <gtest/gtest.h>

#include <string>

// Each component within 1e-5; a failure names `what` and the component.
inline void expectNear(const QxVec3f& actual, const QxVec3f& expected, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
}
