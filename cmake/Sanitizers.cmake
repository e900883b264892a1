# Instruments everything this build tree compiles, the framework included, with the
# -fsanitize list in KRELLFORM_SANITIZERS ("thread", or "fuzzer-no-link,address,undefined"
# for the fuzzers). Any finding stops the program. Empty for normal builds.

set(KRELLFORM_SANITIZERS "" CACHE STRING "-fsanitize list for every target; empty for none")

if(KRELLFORM_SANITIZERS)
    add_compile_options(-fsanitize=${KRELLFORM_SANITIZERS} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KRELLFORM_SANITIZERS})
endif()

# Compiles the named framework modules into target without instrumentation or
# optimisation. In a sanitizer build the modules that the checked code never reaches
# would otherwise take most of the compile time.
function(krellform_compile_modules_plainly target)
    if(NOT KRELLFORM_SANITIZERS)
        return()
    endif()

    set(plain_sources)
    foreach(module IN LISTS ARGN)
        get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
        list(APPEND plain_sources ${module_sources})
    endforeach()

    set_source_files_properties(${plain_sources} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-O0;-g0")
endfunction()
