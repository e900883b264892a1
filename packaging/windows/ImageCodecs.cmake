# Debian's JUCE is built without its bundled libpng and libjpeg, and Debian has no
# mingw build of either. JUCE's image loaders stay as they are; the few libpng and
# libjpeg entry points they call are provided on top of Debian's stb (libstb-dev).

find_path(KRELLFORM_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED
    DOC "Debian's libstb-dev headers")

set(codec_dir "${CMAKE_CURRENT_LIST_DIR}/image-codecs")
add_library(krellform_image_codecs STATIC
    "${codec_dir}/png.h"
    "${codec_dir}/pngconf.h"
    "${codec_dir}/PngOnStb.cpp"
    "${codec_dir}/jpeglib.h"
    "${codec_dir}/JpegOnStb.cpp"
    "${codec_dir}/StbImplementation.c")
target_include_directories(krellform_image_codecs PUBLIC "${codec_dir}")
target_include_directories(krellform_image_codecs SYSTEM PRIVATE "${KRELLFORM_STB_INCLUDE_DIR}")
