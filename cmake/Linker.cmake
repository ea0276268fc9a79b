# mold, when installed (scripts/install-deps.sh installs it), links the large test programs several times
# faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold QX_HAVE_MOLD)
if(QX_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()
