# How a plug-in module is compiled and linked. Every host scan loads each module: the
# dynamic loader's work and the pages it touches grow with the module's size, its exported
# symbols and its relocations, so only what the format's entry points reach goes in, and
# only the entry points come out. A new plug-in format calls both functions below and
# names its entry points in krellform_module_entry_points.
#
# ELF only: the Windows DLLs export what their .def files list.

# Each function and object in a section of its own, so the linker can drop those nothing
# reaches; hidden by default, so calls and data stay inside the module without symbol
# lookups or interposition. For every target whose objects end up in a module.
function(krellform_compile_for_plugin_modules target)
    if(WIN32 OR APPLE)
        return()
    endif()
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The symbols a host looks up in a module of the format, and nothing else.
function(krellform_module_entry_points format out)
    if(format STREQUAL "VST3")
        set(${out} GetPluginFactory ModuleEntry ModuleExit PARENT_SCOPE)
    elseif(format STREQUAL "VST")
        set(${out} VSTPluginMain main PARENT_SCOPE)
    elseif(format STREQUAL "LV2")
        set(${out} lv2_descriptor lv2ui_descriptor PARENT_SCOPE)
    else()
        message(FATAL_ERROR "no entry points known for plug-in format ${format}")
    endif()
endfunction()

# Links the module target of one format: unreached sections dropped, the entry points the
# only dynamic symbols, libraries it does not call left out of its dependencies.
function(krellform_link_plugin_module target format)
    if(WIN32 OR APPLE)
        return()
    endif()
    krellform_module_entry_points(${format} entry_points)
    list(JOIN entry_points "; " globals)
    set(version_script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    file(WRITE "${version_script}" "{\n  global: ${globals};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE
        -Wl,--gc-sections
        -Wl,--as-needed
        -Wl,-O1
        "-Wl,--version-script=${version_script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${version_script}")
endfunction()
