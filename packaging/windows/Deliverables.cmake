# What the Windows DLLs need beyond the shared plug-in targets: their version resource
# and the exact export tables hosts look up.
#
# The .def files list every export: GetPluginFactory is __stdcall, so without them the
# linker would export it decorated (GetPluginFactory@0), and JUCE exports the second
# VST2 entry name `main` only when built with MSVC. --kill-at drops the decorations the
# dllexport attributes would otherwise add next to the undecorated names.

foreach(format VST3 VST)
    target_sources(Krellform_${format} PRIVATE
        "${CMAKE_CURRENT_LIST_DIR}/Krellform.rc"
        "${CMAKE_CURRENT_LIST_DIR}/Krellform_${format}.def")
    target_link_options(Krellform_${format} PRIVATE -Wl,--kill-at)
    target_link_libraries(Krellform_${format} PRIVATE krellform_identity)
endforeach()

# The CLAP module's one export, clap_entry, is a plain C variable: it needs no .def file.
if(TARGET Krellform_CLAP)
    target_sources(Krellform_CLAP PRIVATE "${CMAKE_CURRENT_LIST_DIR}/Krellform.rc")
    target_link_libraries(Krellform_CLAP PRIVATE krellform_identity)
endif()
