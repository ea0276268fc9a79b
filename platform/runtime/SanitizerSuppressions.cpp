// What the leak checker of sanitized builds is not to report, for third-party libraries only; the checker
// asks for this function by name, and every sanitized program is linked with it (platform/CMakeLists.txt).
// - Fontconfig keeps the patterns it caches behind encoded offsets rather than pointers, so the checker
//   cannot follow them from the font map that holds them and reports them as lost.
// - Mesa's lavapipe keeps a few small allocations of each device it has drawn with past vkDestroyDevice (the
//   Vulkan tests keep the driver loaded, so that its frames carry the module's name).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libvulkan_lvp.so\n";
}

// The checker's list of the suppressions it used goes to standard error at exit; programs whose error
// output is part of what they do (the venue builder's messages) would carry it too.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
