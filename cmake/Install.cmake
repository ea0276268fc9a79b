# What `cmake --install <build> --prefix P` puts down, so that a host is built outside this tree against P only:
#   P/include/qxmap/         the public headers (include/) and the platform layer's beside them (platform/),
#                            included as "framework/ZQRMapView.h" and "platform/runtime/RunLoop.h"
#   P/lib/                   the static libraries: qxengine, zqr (the SDK), qxplatform and qxlzma (the LZMA
#                            code compiled from Debian's sources); every other library they link is a Debian
#                            package's
#   P/lib/qxmap-sdk/         the SDK's resource bundles (Quistrel.bundle, QuistrelStrings.bundle)
#   P/lib/cmake/qxmap/       the package: find_package(qxmap) gives qxmap::engine and qxmap::sdk (and
#                            qxmap::platform, which both carry), finding the Debian packages they link
#   P/lib/pkgconfig/qxmap.pc the same for pkg-config (the resource folder in its variable sdkresourcedir)
# The engine's own resources (shaders, techniques, the overlay font, the Vulkan programs) are compiled into
# qxengine: nothing else of the engine is read at run time but the map bundles.
include(CMakePackageConfigHelpers)

set(QX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qxmap)
set(QX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qxmap)
set(QX_INSTALL_RESOURCEDIR ${CMAKE_INSTALL_LIBDIR}/qxmap-sdk)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ DESTINATION ${QX_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
# TypedJson.h hands out nlohmann::json values, for the layer's own use: a host never needs it, and without it
# no installed header names another package's header.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform DESTINATION ${QX_INSTALL_INCLUDEDIR} FILES_MATCHING
    PATTERN "*.h" PATTERN "TypedJson.h" EXCLUDE PATTERN "CMakeLists.txt" EXCLUDE)
install(DIRECTORY ${QX_SDK_RESOURCE_BUILD_DIR}/ DESTINATION ${QX_INSTALL_RESOURCEDIR})

set_target_properties(qxengine PROPERTIES EXPORT_NAME engine)
set_target_properties(zqr PROPERTIES EXPORT_NAME sdk)
set_target_properties(qxplatform PROPERTIES EXPORT_NAME platform)
set_target_properties(qxlzma PROPERTIES EXPORT_NAME lzma)
install(TARGETS qxengine zqr qxplatform qxlzma EXPORT qxmapTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT qxmapTargets NAMESPACE qxmap:: DESTINATION ${QX_INSTALL_CMAKEDIR})

# The libraries of an instrumented build (QX_SANITIZE, QX_TSAN) call their sanitizer's run time: the installed
# targets hand its flags on, so that a host links it (and is instrumented alike). The in-tree targets get them
# from the build's global options.
set(QX_INSTALLED_SANITIZER_FLAGS)
if(QX_SANITIZE OR QX_TSAN)
    foreach(flag IN LISTS QX_SANITIZER_FLAGS)
        target_compile_options(qxplatform INTERFACE $<INSTALL_INTERFACE:${flag}>)
        target_link_options(qxplatform INTERFACE $<INSTALL_INTERFACE:${flag}>)
    endforeach()
    list(JOIN QX_SANITIZER_FLAGS " " QX_INSTALLED_SANITIZER_FLAGS)
endif()
set(QX_INSTALLED_SANITIZER_LIBS ${QX_INSTALLED_SANITIZER_FLAGS})
if(QX_SANITIZE)
    # What qxplatform's link options say, for pkg-config: the leak checker's suppressions come along.
    string(APPEND QX_INSTALLED_SANITIZER_LIBS " -Wl,--undefined=__lsan_default_suppressions -Wl,--undefined=__lsan_default_options")
endif()

# A host built against the installed package finds the SDK's resource bundles there (ZQRMapView.h).
target_compile_definitions(zqr INTERFACE
    $<INSTALL_INTERFACE:QXMAP_SDK_RESOURCE_DIR="$<INSTALL_PREFIX>/${QX_INSTALL_RESOURCEDIR}">)

set(QX_PACKAGE_USES_SPIRV_TOOLS OFF)
if(TARGET SPIRV-Tools-static)
    set(QX_PACKAGE_USES_SPIRV_TOOLS ON)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qxmapConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/qxmapConfig.cmake INSTALL_DESTINATION ${QX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/qxmapConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/qxmapConfig.cmake ${CMAKE_BINARY_DIR}/package/qxmapConfigVersion.cmake
    DESTINATION ${QX_INSTALL_CMAKEDIR})

# The file finds the prefix from its own folder, wherever the package was installed.
file(RELATIVE_PATH QX_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QX_PKGCONFIG_TO_PREFIX ${QX_PKGCONFIG_TO_PREFIX})
set(QX_PKGCONFIG_SPIRV_TOOLS "")
if(QX_PACKAGE_USES_SPIRV_TOOLS)
    set(QX_PKGCONFIG_SPIRV_TOOLS "SPIRV-Tools")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/qxmap.pc.in ${CMAKE_BINARY_DIR}/package/qxmap.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/qxmap.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
