# Third-party libraries come from Debian packages (scripts/install-deps.sh); nothing is vendored.
find_package(Threads REQUIRED)
# The archive's "zlib" stream filter.
find_package(ZLIB REQUIRED)
# XML archives, configuration and XPath; its headers stay inside engine sources.
find_package(LibXml2 REQUIRED)
# HTTP and HTTPS: the engine's HTTP accessor and the platform's HTTP transport, which share one set-up of the
# library (platform/network/CurlSetup). Its header stays inside those sources.
find_package(CURL REQUIRED)
# Texture images: JPEG and PNG decoding; frame captures: PNG writing (platform). Their headers stay inside
# the readers' and the platform's sources.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
# Label fonts: FreeType opens, sizes and rasterises the font, HarfBuzz shapes text with it; both stay inside
# the text label manager's sources (tests and the text benchmark call them too, as references).
find_package(Freetype REQUIRED)
find_package(harfbuzz CONFIG REQUIRED)
# OpenGL ES 2 through Mesa: the GL back end calls libGLESv2, the platform layer makes its headless contexts
# with EGL. Their headers stay inside back-end and platform sources.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
# Vulkan (the loader; Mesa's lavapipe is the device here) for the Vulkan back end, and xcb for its window
# surface when a display exists. Their headers stay inside the back end (engine/renderer/vulkan, vkdevice and
# vkshaders; and the Vulkan tests, and the Vulkan frame benchmark's raw program).
find_package(Vulkan REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The Vulkan back end's built-in programs are GLSL compiled to SPIR-V at build time (cmake/CompileShaders.cmake)
# by glslc (package glslc); the build cannot make the engine's built-in resources without it.
find_program(QX_GLSLC glslc)
if(NOT QX_GLSLC)
    message(FATAL_ERROR "glslc was not found: install glslc (it compiles the Vulkan back end's built-in programs "
                        "to SPIR-V)")
endif()
# SPIRV-Tools (package spirv-tools, which ships the static library and its headers) validates the SPIR-V
# programs that bundles name before the Vulkan back end hands them to the driver. Without it the back end makes
# only its own structural checks of the module.
find_package(SPIRV-Tools CONFIG QUIET)
if(NOT TARGET SPIRV-Tools-static)
    message(STATUS "SPIRV-Tools was not found: bundle programs get structural SPIR-V checks only")
endif()
# The map database and the platform's statistics store: SQLite 3, whose header stays inside the map module's and
# the store's sources (the wrappers and the store forward-declare its handles).
find_package(SQLite3 REQUIRED)
# PROJ 9: its package configuration defines PROJ::proj.
find_package(PROJ 9 CONFIG REQUIRED)
# Venue descriptions (tools), the JSON files of the app-facing layer, and the platform's user defaults and
# keyed archives. Its header stays inside sources: platform headers give JSON values as text or typed values.
find_package(nlohmann_json 3 REQUIRED)
# The platform layer: SHA-256 and SHA-1 digests, base64 and the random bytes of UUIDs (OpenSSL's libcrypto);
# reading zip archives (zlib's minizip). Their headers stay inside the platform's sources.
find_package(OpenSSL REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# The view tree paints with cairo and lays out text with pango (through pangocairo); both stay inside the
# platform's sources.
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo)
# Unicode text of the platform layer (normalisation, case folding, character properties): ICU's common
# library. Its headers stay inside the platform's sources.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
# The labels' font when a bundle carries none: the text label manager asks fontconfig for the system's file.
# Its header stays inside the text label manager's source.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The venue builder alone: GEOS (its C API) clips and triangulates the venue's polygons, librsvg draws the
# SVG map symbols of openstreetmap-carto-common into the bundle's icons. Nothing of the engine links them.
pkg_check_modules(GEOS REQUIRED IMPORTED_TARGET geos)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
find_path(QX_MAP_SYMBOLS_DIR amenity/cafe.svg PATHS /usr/share/openstreetmap-carto-common/symbols NO_DEFAULT_PATH)
if(NOT QX_MAP_SYMBOLS_DIR)
    message(FATAL_ERROR "The map symbols were not found: install openstreetmap-carto-common")
endif()
if(QX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
# The routing benchmark's reference searches (Debian's libboost-graph-dev, header only).
if(QX_BUILD_BENCH)
    find_package(Boost 1.74 REQUIRED)
endif()
# Test and benchmark references of the mesh codec (Debian's openctm-tools and libopenctm-dev).
if(QX_BUILD_TESTS OR QX_BUILD_BENCH)
    find_program(QX_MESH_CONVERTER ctmconv REQUIRED)
    find_library(QX_REFERENCE_MESH_LIBRARY openctm REQUIRED)
endif()

# LZMA of the compressed mesh codec: the SDK's C sources as Debian's lzma-dev installs them, compiled here
# into a static library (never copied into the tree). Single-threaded: the package ships no threaded match
# finder, and a mesh is compressed on the thread that encodes it. Its symbols stay hidden, so a program that
# also links another copy of the SDK (the reference mesh library of the tests) keeps the two apart.
find_path(QX_LZMA_SDK_DIR NAMES LzmaEnc.c LzmaDec.c LzFind.c PATHS /usr/include/lzma NO_DEFAULT_PATH)
if(NOT QX_LZMA_SDK_DIR)
    message(FATAL_ERROR "The LZMA SDK sources were not found in /usr/include/lzma: install lzma-dev")
endif()
add_library(qxlzma STATIC ${QX_LZMA_SDK_DIR}/LzmaEnc.c ${QX_LZMA_SDK_DIR}/LzmaDec.c ${QX_LZMA_SDK_DIR}/LzFind.c)
# Only the mesh codec includes its headers; installed, the library is just linked.
target_include_directories(qxlzma SYSTEM PUBLIC $<BUILD_INTERFACE:${QX_LZMA_SDK_DIR}>)
target_compile_definitions(qxlzma PUBLIC $<BUILD_INTERFACE:_7ZIP_ST>)
set_target_properties(qxlzma PROPERTIES C_VISIBILITY_PRESET hidden)
# Third-party code: its warnings are not ours to fix.
target_compile_options(qxlzma PRIVATE -w)
