# Hosts load every plug-in module at each scan and each project open, so the modules carry
# only what their format reaches: every function and object in a section of its own, the
# linker dropping the sections nothing refers to, and in a Release build no symbol table
# (the debug builds keep theirs). The code that stays is compiled exactly as before.
# Linux only: the Windows packages strip their DLLs as they stage them.
if(NOT WIN32 AND (CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"))
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffunction-sections> $<$<COMPILE_LANGUAGE:C,CXX>:-fdata-sections>)
endif()

function(krellform_lean_module target)
    if(NOT WIN32)
        target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,-O1 $<$<CONFIG:Release>:-Wl,--strip-all>)
    endif()
endfunction()
