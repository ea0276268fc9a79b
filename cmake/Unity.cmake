# Unity batches: most of a cold build is the compiler reading the same headers again for every source file,
# and a batch of eight files reads them once (a cold sanitized build on two cores takes about half as long).
# Batches follow the order of each target's sources, so adding a file can bring two files together whose
# unnamed namespaces define the same name: the compiler says "redefinition of" a helper; rename one of the
# two where the name can say more, or list the file in UnitySkip.cmake to compile it alone.
# -DQX_UNITY_BUILD=OFF compiles every file alone, which also shows a file that does not include what it uses.
option(QX_UNITY_BUILD "Compile the libraries and the test programs in unity batches" ON)
set(QX_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

# Files that define a helper of the same name as another file of their batch in an unnamed namespace, or that
# name a class both inside and outside a namespace another file of the batch brings in, compile alone.
include(${CMAKE_CURRENT_LIST_DIR}/UnitySkip.cmake)

# Sorts the list variable <var> of source paths by file name, not by folder, so that sources gathered from
# several folders keep the unity batches they were written against when a file moves between those folders.
function(qx_sort_by_file_name var)
    set(keyed)
    foreach(source IN LISTS ${var})
        get_filename_component(name ${source} NAME)
        list(APPEND keyed "${name}|${source}")
    endforeach()
    list(SORT keyed)
    list(TRANSFORM keyed REPLACE "^[^|]*\\|" "")
    set(${var} ${keyed} PARENT_SCOPE)
endfunction()

function(qx_unity_build)
    if(NOT QX_UNITY_BUILD)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                                   UNITY_BUILD_BATCH_SIZE ${QX_UNITY_BATCH_SIZE})
    endforeach()
    foreach(file IN LISTS QX_UNITY_SKIP)
        set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${ARGN}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()
