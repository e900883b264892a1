# Parallel compile jobs limited by memory, on any number of cores: each of the framework's
# unity files takes up to 1.9 GB to compile (juce_audio_processors and juce_gui_basics,
# -O2 -g), so a build that starts one per core runs out of memory on a busy machine. The
# Ninja job pool is sized when the tree is configured, from the memory available then;
# `cmake --build --parallel N` still sets the ceiling. Other generators ignore the pool.
set(KRELLFORM_MEMORY_PER_COMPILE_JOB 2048 CACHE STRING
    "Memory in MiB one compile job may take; Ninja runs as many at once as the available memory holds")

cmake_host_system_information(RESULT krellform_available_memory QUERY AVAILABLE_PHYSICAL_MEMORY)
cmake_host_system_information(RESULT krellform_cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR KRELLFORM_COMPILE_JOBS "${krellform_available_memory} / ${KRELLFORM_MEMORY_PER_COMPILE_JOB}")
if(KRELLFORM_COMPILE_JOBS LESS 1)
    set(KRELLFORM_COMPILE_JOBS 1)
elseif(KRELLFORM_COMPILE_JOBS GREATER krellform_cores)
    set(KRELLFORM_COMPILE_JOBS ${krellform_cores})
endif()

set_property(GLOBAL APPEND PROPERTY JOB_POOLS krellform_compile=${KRELLFORM_COMPILE_JOBS})
set(CMAKE_JOB_POOL_COMPILE krellform_compile)
message(STATUS "Compile jobs: at most ${KRELLFORM_COMPILE_JOBS} at once (${krellform_available_memory} MiB of memory "
    "available, ${KRELLFORM_MEMORY_PER_COMPILE_JOB} MiB each, ${krellform_cores} cores)")
