# VST2 interface headers for the framework, generated in the build tree from Debian's FST.
#
# JUCE includes pluginterfaces/vst2.x/{aeffect,aeffectx,vstfxstore}.h. FST declares
# VstSpeakerArrangement::speakers as a flexible array, but JUCE's VST2 hosting code
# copies arrangements by value and indexes up to 8 speakers, which overruns the heap.
# The copy here gives the array the 8 entries the interface has always had; the
# plug-in wrapper only takes offsetof() of the field, so both sides stay correct.

# Plain headers for every target, so a cross build takes them from the build machine too.
find_path(KRELLFORM_FST_INCLUDE_DIR pluginterfaces/fst/fst.h NO_CMAKE_FIND_ROOT_PATH REQUIRED
    DOC "Debian's fst-dev headers")

set(KRELLFORM_VST2_INTERFACE_DIR "${CMAKE_BINARY_DIR}/vst2-interface")
set(vst2_header_dir "${KRELLFORM_VST2_INTERFACE_DIR}/pluginterfaces/vst2.x")

file(READ "${KRELLFORM_FST_INCLUDE_DIR}/pluginterfaces/fst/fst.h" fst_text)
krellform_replace_exactly(fst_text
    "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" fst.h)

# FST leaves some requests and flags without their numbers (placeholders far above the
# real range, or 0 for flags). These are the ones the framework's wrapper and host use;
# without their numbers a host's bypass request goes unanswered and pins carry no flags.
foreach(numbered
        "FST_EFFECT_OPCODE_UNKNOWN(SetBypass)|FST_EFFECT_OPCODE(SetBypass, 44)"
        "FST_EFFECT_OPCODE_UNKNOWN(GetTailSize)|FST_EFFECT_OPCODE(GetTailSize, 52)"
        "FST_EFFECT_OPCODE_UNKNOWN(KeysRequired)|FST_EFFECT_OPCODE(KeysRequired, 57)"
        "FST_EFFECT_OPCODE_UNKNOWN(GetNumMidiInputChannels)|FST_EFFECT_OPCODE(GetNumMidiInputChannels, 78)"
        "FST_EFFECT_OPCODE_UNKNOWN(GetNumMidiOutputChannels)|FST_EFFECT_OPCODE(GetNumMidiOutputChannels, 79)"
        "FST_HOST_OPCODE_UNKNOWN(IOChanged)|FST_HOST_OPCODE(IOChanged, 13)"
        "FST_HOST_OPCODE_UNKNOWN(VendorSpecific)|FST_HOST_OPCODE(VendorSpecific, 35)"
        "FST_HOST_OPCODE_UNKNOWN(UpdateDisplay)|FST_HOST_OPCODE(UpdateDisplay, 42)"
        "FST_FLAG_UNKNOWN(PinIsActive)|FST_FLAG(PinIsActive, 0)"
        "FST_FLAG_UNKNOWN(PinIsStereo)|FST_FLAG(PinIsStereo, 1)"
        "FST_FLAG_UNKNOWN(PinUseSpeaker)|FST_FLAG(PinUseSpeaker, 2)")
    string(REPLACE "|" ";" numbered "${numbered}")
    list(GET numbered 0 placeholder)
    list(GET numbered 1 definition)
    krellform_replace_exactly(fst_text "${placeholder}" "${definition}" fst.h)
endforeach()
file(CONFIGURE OUTPUT "${vst2_header_dir}/fst.h" CONTENT "${fst_text}" @ONLY)

foreach(header aeffect.h aeffectx.h)
    file(CONFIGURE OUTPUT "${vst2_header_dir}/${header}"
        CONTENT "#pragma once\n#define FST2VST 1\n#include \"fst.h\"\n")
endforeach()

# The VST3 wrapper reads and writes VST2 banks (to replace the VST2 plug-in) and needs
# only this header of the fxBank layout: a 160-byte header up to the chunk data.
file(CONFIGURE OUTPUT "${vst2_header_dir}/vstfxstore.h" CONTENT [=[
#pragma once

struct fxBank
{
    int chunkMagic;
    int byteSize;
    int fxMagic;
    int version;
    int fxID;
    int fxVersion;
    int numPrograms;
    int currentProgram;
    char future[124];

    union
    {
        struct
        {
            int size;
            char chunk[1];
        } data;
    } content;
};
]=])

juce_set_vst2_sdk_path("${KRELLFORM_VST2_INTERFACE_DIR}")
