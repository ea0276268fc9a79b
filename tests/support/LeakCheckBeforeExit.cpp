// The leak check of AddressSanitizer runs at exit by default, while the GL driver's atexit handlers are
// stopping its worker threads; its thread tracer then can crash on a thread half gone (seen on a busy
// machine). Checking once every test has ended, with every thread idle, finds the same leaks: what static
// objects still hold is reachable either way.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

#include <gtest/gtest.h>

namespace {

class LeakCheckBeforeExit : public ::testing::Environment
{
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

const ::testing::Environment* const gLeakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

} // namespace
#endif
