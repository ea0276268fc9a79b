# lld, when installed (scripts/install-deps.sh installs it), links the large test programs several times
# faster than the default linker. mold linked as fast, but the version Debian ships places a one-byte
# thread-local block just outside the writable segment and starts the read-only-after-relocation range there:
# whenever the writable segment began on a page boundary, the loader could not protect that range and the
# program did not start ("cannot apply additional memory protection after relocation").
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QX_HAVE_LLD)
if(QX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()
