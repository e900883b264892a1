#include "jpeglib.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// JUCE hands libjpeg the whole file in memory, which is what stb_image decodes from;
// the writer collects the scanlines and lets stb_image_write encode them at the end.
// Errors go to the host's error_exit, which for JUCE records the failure and returns.
struct jpeg_codec
{
    jpeg_memory_mgr memory {};
    std::vector<std::unique_ptr<JOCTET[]>> allocations;

    stbi_uc* pixels = nullptr;
    JDIMENSION nextRow = 0;

    int quality = 75;
    std::vector<JOCTET> rowsToWrite;
};

namespace
{
    constexpr int decodedChannels = 3;

    void* allocate (j_common_ptr cinfo, int, size_t numBytes)
    {
        auto& allocations = cinfo->codec->allocations;
        allocations.push_back (std::make_unique<JOCTET[]> (numBytes));
        return allocations.back().get();
    }

    JSAMPARRAY allocateRows (j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION numRows)
    {
        auto rows = static_cast<JSAMPARRAY> (allocate (cinfo, pool, sizeof (JSAMPROW) * numRows));

        for (JDIMENSION i = 0; i < numRows; ++i)
            rows[i] = static_cast<JSAMPROW> (allocate (cinfo, pool, samplesPerRow));

        return rows;
    }

    jpeg_codec* createCodec()
    {
        auto codec = new jpeg_codec;
        codec->memory.alloc_small = allocate;
        codec->memory.alloc_sarray = allocateRows;
        return codec;
    }

    void writeToDestination (void* context, void* data, int size)
    {
        auto cinfo = static_cast<j_compress_ptr> (context);
        auto* bytes = static_cast<const JOCTET*> (data);
        auto remaining = (size_t) size;

        while (remaining > 0)
        {
            if (cinfo->dest->free_in_buffer == 0 && !cinfo->dest->empty_output_buffer (cinfo))
                return;

            auto numToCopy = std::min (remaining, cinfo->dest->free_in_buffer);
            std::memcpy (cinfo->dest->next_output_byte, bytes, numToCopy);
            cinfo->dest->next_output_byte += numToCopy;
            cinfo->dest->free_in_buffer -= numToCopy;
            bytes += numToCopy;
            remaining -= numToCopy;
        }
    }
}

extern "C" {
void jpeg_create_decompress (j_decompress_ptr cinfo)
{
    cinfo->codec = createCodec();
    cinfo->mem = &cinfo->codec->memory;
    cinfo->client_data = nullptr;
    cinfo->src = nullptr;
    cinfo->output_width = 0;
    cinfo->output_height = 0;
    cinfo->out_color_space = JCS_RGB;
}

int jpeg_read_header (j_decompress_ptr cinfo, boolean)
{
    int width = 0, height = 0, channelsInFile = 0;
    cinfo->codec->pixels = stbi_load_from_memory (cinfo->src->next_input_byte, (int) cinfo->src->bytes_in_buffer,
                                                  &width, &height, &channelsInFile, decodedChannels);
    if (cinfo->codec->pixels == nullptr)
    {
        cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));
        return 0;
    }

    cinfo->src->next_input_byte += cinfo->src->bytes_in_buffer;
    cinfo->src->bytes_in_buffer = 0;
    cinfo->output_width = (JDIMENSION) width;
    cinfo->output_height = (JDIMENSION) height;
    return 1;
}

void jpeg_calc_output_dimensions (j_decompress_ptr)
{
}

boolean jpeg_start_decompress (j_decompress_ptr cinfo)
{
    cinfo->codec->nextRow = 0;
    return cinfo->codec->pixels != nullptr;
}

JDIMENSION jpeg_read_scanlines (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION maxLines)
{
    auto& codec = *cinfo->codec;
    const auto rowBytes = (size_t) cinfo->output_width * decodedChannels;
    JDIMENSION numRead = 0;

    for (; numRead < maxLines && codec.nextRow < cinfo->output_height; ++numRead, ++codec.nextRow)
        std::memcpy (scanlines[numRead], codec.pixels + rowBytes * codec.nextRow, rowBytes);

    return numRead;
}

boolean jpeg_finish_decompress (j_decompress_ptr)
{
    return TRUE;
}

void jpeg_destroy_decompress (j_decompress_ptr cinfo)
{
    stbi_image_free (cinfo->codec->pixels);
    delete cinfo->codec;
    cinfo->codec = nullptr;
}

// The whole file is in memory, so there is never a restart marker to search for.
boolean jpeg_resync_to_restart (j_decompress_ptr, int)
{
    return FALSE;
}

void jpeg_create_compress (j_compress_ptr cinfo)
{
    cinfo->codec = createCodec();
    cinfo->mem = &cinfo->codec->memory;
}

void jpeg_set_defaults (j_compress_ptr)
{
}

void jpeg_set_quality (j_compress_ptr cinfo, int quality, boolean)
{
    cinfo->codec->quality = std::clamp (quality, 1, 100);
}

void jpeg_start_compress (j_compress_ptr cinfo, boolean)
{
    cinfo->next_scanline = 0;
    cinfo->codec->rowsToWrite.clear();
    cinfo->dest->init_destination (cinfo);
}

JDIMENSION jpeg_write_scanlines (j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION numLines)
{
    const auto rowBytes = (size_t) cinfo->image_width * (size_t) cinfo->input_components;

    for (JDIMENSION i = 0; i < numLines; ++i)
        cinfo->codec->rowsToWrite.insert (cinfo->codec->rowsToWrite.end(), scanlines[i], scanlines[i] + rowBytes);

    cinfo->next_scanline += numLines;
    return numLines;
}

void jpeg_finish_compress (j_compress_ptr cinfo)
{
    stbi_write_jpg_to_func (writeToDestination, cinfo, (int) cinfo->image_width, (int) cinfo->image_height,
                            cinfo->input_components, cinfo->codec->rowsToWrite.data(), cinfo->codec->quality);
    cinfo->dest->term_destination (cinfo);
}

void jpeg_destroy_compress (j_compress_ptr cinfo)
{
    delete cinfo->codec;
    cinfo->codec = nullptr;
}
}
