# How every plug-in module is compiled and linked. Hosts load each module at every scan
# and every project open: the dynamic loader's work and the pages it touches grow with
# the module's size, its exported symbols and its relocations. So a module carries only
# what its format's entry points reach (every function and object in a section of its
# own, the linker dropping those nothing refers to), exports only those entry points, and
# in a Release build has no symbol table (the debug builds keep theirs). The code that
# stays is compiled exactly as before.
#
# A format's module target calls krellform_lean_module, every target whose objects end up
# in a module krellform_hide_symbols, and krellform_module_entry_points names each
# format's entry points. Linux only: the Windows DLLs export what their .def files list,
# and the Windows packages strip them as they stage them.
if(NOT WIN32 AND (CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"))
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections> $<$<COMPILE_LANGUAGE:C,CXX>:-fdata-sections>)
endif()

# Hidden unless exported, so that calls and data stay inside the module, without symbol
# lookups, interposition or the loader's unique-symbol bookkeeping.
function(krellform_hide_symbols target)
    if(NOT WIN32)
        set_target_properties(${target} PROPERTIES
            C_VISIBILITY_PRESET hidden
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
    endif()
endfunction()

# The symbols a host looks up in a module of the format, and nothing else.
function(krellform_module_entry_points format out)
    if(format STREQUAL "VST3")
        set(${out} GetPluginFactory ModuleEntry ModuleExit PARENT_SCOPE)
    elseif(format STREQUAL "VST")
        set(${out} VSTPluginMain main PARENT_SCOPE)
    elseif(format STREQUAL "LV2")
        set(${out} lv2_descriptor lv2ui_descriptor PARENT_SCOPE)
    elseif(format STREQUAL "CLAP")
        set(${out} clap_entry PARENT_SCOPE)
    else()
        message(FATAL_ERROR "no entry points known for plug-in format ${format}: add them to ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
endfunction()

# Links the module target of one format: unreached sections dropped, the entry points the
# only dynamic symbols, libraries it calls nothing in left out of its dependencies.
function(krellform_lean_module target format)
    krellform_hide_symbols(${target})
    if(WIN32)
        return()
    endif()
    krellform_module_entry_points(${format} entry_points)
    list(JOIN entry_points "; " globals)
    set(version_script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    file(WRITE "${version_script}" "{\n  global: ${globals};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE
        -Wl,--gc-sections
        -Wl,-O1
        -Wl,--as-needed
        "-Wl,--version-script=${version_script}"
        $<$<CONFIG:Release>:-Wl,--strip-all>)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${version_script}")
endfunction()
