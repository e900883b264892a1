# A copy of Debian's JUCE modules in the build tree, with every framework mend of
# patches/juce applied (the one change 32-bit MinGW needs among them); the repository
# never holds JUCE itself.

krellform_patch_framework("${KRELLFORM_PATCHES_DIR}/juce" "${debian_juce_modules_dir}" "${JUCE_MODULES_DIR}"
    patched_files)

# The patched files are left out of the copy, so that it does not overwrite them and
# reconfiguring rebuilds nothing.
set(left_out "")
foreach(patched IN LISTS patched_files)
    get_filename_component(patched_name "${patched}" NAME)
    list(APPEND left_out PATTERN "${patched_name}" EXCLUDE)
endforeach()
file(COPY "${debian_juce_modules_dir}/" DESTINATION "${JUCE_MODULES_DIR}" ${left_out})
