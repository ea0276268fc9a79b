# Third-party libraries come from Debian packages (scripts/install-deps.sh); nothing is vendored.
find_package(Threads REQUIRED)
# The archive's "zlib" stream filter.
find_package(ZLIB REQUIRED)
# XML archives, configuration and XPath; its headers stay inside engine sources.
find_package(LibXml2 REQUIRED)
# HTTP and HTTPS resources (the engine's HTTP accessor); its header stays inside the accessor's source.
find_package(CURL REQUIRED)
# Texture images: JPEG and PNG decoding; their headers stay inside the image readers' sources.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
# PROJ 9: its package configuration defines PROJ::proj.
find_package(PROJ 9 CONFIG REQUIRED)
# Venue descriptions (tools) and, later, the JSON files of the app-facing layer.
find_package(nlohmann_json 3 REQUIRED)
if(QX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
