# Compiles GLSL sources to SPIR-V 1.0 modules (Vulkan 1.0 target environment) with glslc (QX_GLSLC,
# cmake/Dependencies.cmake) as build steps. The shader stage comes from the file's last extension (.vert,
# .frag); each output is named after its source plus ".spv" ("sky.vk.vert" gives "sky.vk.vert.spv") and lies
# in <current binary dir>/spirv. `out_var` receives the outputs, ready for qx_embed_internal_resources.
# Warnings are errors: a shader that compiles with a warning does not build.
function(qx_compile_spirv out_var)
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/spirv)
    set(outputs)
    foreach(source IN LISTS ARGN)
        get_filename_component(name ${source} NAME)
        set(output ${out_dir}/${name}.spv)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
            COMMAND ${QX_GLSLC} --target-env=vulkan1.0 -Werror -MD -MF ${output}.d -o ${output} ${source}
            DEPENDS ${source}
            DEPFILE ${output}.d
            COMMENT "Compiling ${name} to SPIR-V"
            VERBATIM)
        list(APPEND outputs ${output})
    endforeach()
    set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
