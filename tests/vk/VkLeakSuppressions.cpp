// Leak suppressions of the Vulkan tests (AddressSanitizer's leak checker), for third-party drivers only:
// Mesa's lavapipe keeps a few small allocations of each device it has drawn with past vkDestroyDevice. The
// test support keeps the driver loaded, so that its frames carry the module's name.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvulkan_lvp.so\n";
}
