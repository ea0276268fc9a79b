// Routes between floors of the sample venue as the build writes it, on the engine's own routing and
// navigation: the attributes the SDK's routing parameters leave out of an accessible route by default are the
// names the venue's stairs and escalators carry, so an accessible route takes a lift, named by its id.
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "map/QxIDatabase.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRParametersFiles.h"
#include "sdk/parameters/ZQRRoutingParams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// What a route walks through: the attributes of its edges, its modalities and its layers in walking order.
struct Walked
{
    bool mFound = false;
    std::set<std::string> mAttributes;
    std::set<std::string> mModalities;
    Strings mLayers;
};

} // namespace

class SampleVenueRoutes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApplication.reset(QxApplication::QxIApplication::createApplicationNOHEAD());
        QxEngine::QxIEngine& engine = *mApplication->getEngine();
        testing::internal::CaptureStdout();
        const bool loaded =
            engine.getDatabase()->loadConfiguration(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", 0, "") &&
            engine.getDatabase()->selectDataset(0u);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
    }

    Walked walk(const std::string& from, const std::string& to, const Strings& excluded)
    {
        Walked walked;
        auto* solver = mApplication->getRoutingModule()->getRoutingSolver();
        QxRoutingModule::QxIRouteRequestParameters request;
        request.mOrigin = solver->getRoutingNodeForPlaceID(from);
        request.mDestinations.push_back(solver->getRoutingNodeForPlaceID(to));
        EXPECT_TRUE(request.mOrigin && request.mDestinations.back()) << from << " to " << to;
        request.mExcludedAttributes.insert(excluded.begin(), excluded.end());
        QxNavigationModule::QxINavigationRequestParameters asked;
        asked.mRoute = solver->computeRoute(request);
        if (!asked.mRoute)
            return walked;
        walked.mFound = true;
        asked.mSkipTransitionInstructions = true;
        const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation =
            mApplication->getNavigationModule()->computeNavigation(asked);
        EXPECT_TRUE(navigation);
        for (uint32_t i = 0; navigation && i < navigation->getNumberOfInstructions(); ++i) {
            const auto instruction = navigation->getInstruction(i);
            walked.mAttributes.insert(instruction->getAttributes().begin(), instruction->getAttributes().end());
            walked.mModalities.insert(instruction->getModality());
            if (walked.mLayers.empty() || walked.mLayers.back() != instruction->getLayerName())
                walked.mLayers.push_back(instruction->getLayerName());
        }
        return walked;
    }

    std::unique_ptr<QxApplication::QxIApplication> mApplication;
};

TEST_F(SampleVenueRoutes, AnAccessibleRouteBetweenFloorsTakesALiftWithTheDefaultParameters)
{
    // What an accessible request leaves out when the bundle's parameters name nothing else.
    const ZQRBundleManifest bundle(std::filesystem::path(QX_SAMPLE_BUNDLE_DIR).parent_path().string(), 0);
    const Strings accessible = ZQRParametersFiles::loadApplicationParameters(bundle)
                                   ->getMRoutingParams()
                                   ->getMAccessibleRouteAttributes();

    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        // The lift's own name among the accessible route's attributes; empty for a lift without one.
        const char* liftId;
        Strings accessibleLayers;
    };
    const Case cases[] = {
        {"centre, ground floor to second floor", "main-0.3", "main-2.7", "L2", {"main-0", "main-2"}},
        {"centre, basement to first floor", "main-b1.3", "main-1.3", "L2", {"main-b1", "main-1"}},
        {"pavilion, ground floor to gallery", "annex-0.3", "annex-1.3", "", {"annex-0", "annex-1"}},
        // Out of the centre by the passage over the site, into the pavilion and up its lift.
        {"centre's second floor to the pavilion's gallery",
         "main-2.3",
         "annex-1.4",
         "L2",
         {"main-2", "main-0", "site", "annex-0", "annex-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left to itself the route climbs by stairs or escalator: the accessible one has something to avoid.
        const Walked any = walk(c.from, c.to, {});
        ASSERT_TRUE(any.mFound);
        EXPECT_TRUE(any.mAttributes.count("stairway") + any.mAttributes.count("escalator") > 0);

        const Walked step = walk(c.from, c.to, accessible);
        ASSERT_TRUE(step.mFound);
        EXPECT_EQ(step.mAttributes.count("stairway"), 0u);
        EXPECT_EQ(step.mAttributes.count("escalator"), 0u);
        EXPECT_EQ(step.mAttributes.count("lift"), 1u);
        EXPECT_EQ(step.mModalities, (std::set<std::string>{"lift", "walk"}));
        EXPECT_EQ(step.mAttributes.count("L2"), std::string(c.liftId).empty() ? 0u : 1u);
        EXPECT_EQ(step.mLayers, c.accessibleLayers);
    }

    // Without lifts either, no route leaves the floor.
    Strings noLift = accessible;
    noLift.push_back("lift");
    EXPECT_FALSE(walk("main-0.3", "main-2.7", noLift).mFound);
    EXPECT_TRUE(walk("main-0.3", "annex-0.3", noLift).mFound) << "the passage is level";
}
