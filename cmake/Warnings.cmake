# Applied to every target of the project (not to dependencies found through find_package).
add_compile_options(-Wall -Wextra)
# CI builds (make test, make tsan) turn warnings into errors: the tree is warning-free and stays so.
option(QX_WERROR "Treat warnings as errors" OFF)
if(QX_WERROR)
    add_compile_options(-Werror)
endif()

