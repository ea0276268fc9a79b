// The device switch (support/RequiredDevices.h) as ctest sees it: this test program runs one of its tests
// again, one that misses a device no machine has, under each setting of QX_REQUIRE_DEVICES, and checks what
// that run reports and its exit status.

#include "support/RequiredDevices.h"
#include "support/Command.h"

#include <cstdlib>
#include <string>

namespace {

const char* const gChildVariable = "QX_REQUIRED_DEVICES_TEST_CHILD";
const char* const gTestName = "RequiredDevices.AMissingDeviceSkipsTheTestOrFailsItWhenDevicesAreRequired";

// This program, running only the test below as its child; `setting` is QX_REQUIRE_DEVICES's value (null:
// not set). The child's leak check is off: it allocates nothing of interest, and a crash of the leak
// checker's tracer on a busy machine would be taken for the switch's failure.
CommandRun runChild(const char* setting)
{
    const std::string variable = setting ? std::string(" QX_REQUIRE_DEVICES='") + setting + "'" : "";
    const std::string command =
        commandRunningThisTest(gTestName, "-u QX_REQUIRE_DEVICES" + variable + " " + gChildVariable +
                                              "=1 ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\"");
    return command.empty() ? CommandRun() : runCommand(command);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(RequiredDevices, AMissingDeviceSkipsTheTestOrFailsItWhenDevicesAreRequired)
{
    if (std::getenv(gChildVariable)) {
        QX_SKIP_OR_FAIL_WITHOUT("imaginary device", "no machine has one");
        ADD_FAILURE() << "the test went on without the device";
        return;
    }
    struct Case
    {
        const char* setting;
        bool fails;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"yes", false}, {"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? std::string("QX_REQUIRE_DEVICES=") + c.setting : "QX_REQUIRE_DEVICES not set");
        const CommandRun run = runChild(c.setting);
        EXPECT_TRUE(contains(run.output, "no imaginary device was found: no machine has one")) << run.output;
        EXPECT_FALSE(contains(run.output, "the test went on")) << run.output;
        if (c.fails) {
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_TRUE(contains(run.output, "QX_REQUIRE_DEVICES=1 but no imaginary device was found"))
                << run.output;
            EXPECT_TRUE(contains(run.output, "[  FAILED  ] 1 test")) << run.output;
        } else {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_FALSE(contains(run.output, "QX_REQUIRE_DEVICES=1 but")) << run.output;
            EXPECT_TRUE(contains(run.output, "[  SKIPPED ] 1 test")) << run.output;
        }
    }
}
