# Applied to every target of the project (not to dependencies found through find_package).
add_compile_options(-Wall -Wextra)
