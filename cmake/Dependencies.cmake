# Third-party libraries come from Debian packages (scripts/install-deps.sh); nothing is vendored.
find_package(Threads REQUIRED)
if(QX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
