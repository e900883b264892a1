#include "png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// libpng streams a file through the host's read function; stb_image wants it whole.
// The reader therefore walks the chunk structure (signature, then length, type, data
// and CRC per chunk up to IEND), which tells it exactly how many bytes to ask for.
// Every image comes out as 8-bit RGBA, which is what JUCE asks libpng to produce.
struct png_codec
{
    png_error_ptr errorFn = nullptr;
    void* ioPtr = nullptr;
    png_rw_ptr readFn = nullptr;
    png_rw_ptr writeFn = nullptr;

    std::vector<png_byte> file;
    bool hasTransparencyChunk = false;
    stbi_uc* pixels = nullptr;
    int width = 0, height = 0, channelsInFile = 0;

    int channelsToWrite = 0;
    std::vector<png_byte> rowsToWrite;
};

struct png_info_def
{
};

namespace
{
    constexpr png_byte signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    constexpr png_uint_32 largestChunk = 1U << 28;

    // Like libpng: the host's error function long-jumps out, so nothing here may be
    // left holding resources that only a destructor would free.
    void fail (png_structp png, png_const_charp message)
    {
        if (png->codec->errorFn != nullptr)
            png->codec->errorFn (png, message);

        std::abort();
    }

    png_uint_32 readBigEndian (const png_byte* bytes)
    {
        return (png_uint_32) bytes[0] << 24 | (png_uint_32) bytes[1] << 16 | (png_uint_32) bytes[2] << 8 | bytes[3];
    }

    bool isChunkType (const png_byte* type)
    {
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return false;

        return true;
    }

    png_byte* readMore (png_structp png, png_size_t numBytes)
    {
        auto& file = png->codec->file;
        auto start = file.size();
        file.resize (start + numBytes);
        png->codec->readFn (png, file.data() + start, numBytes);
        return file.data() + start;
    }

    void readWholeFile (png_structp png)
    {
        if (std::memcmp (readMore (png, sizeof (signature)), signature, sizeof (signature)) != 0)
            fail (png, "not a PNG file");

        for (;;)
        {
            auto* header = readMore (png, 8);
            auto length = readBigEndian (header);
            png_byte type[4];
            std::memcpy (type, header + 4, 4);

            if (length > largestChunk || !isChunkType (type))
                fail (png, "corrupt chunk");

            readMore (png, length + 4);

            if (std::memcmp (type, "tRNS", 4) == 0)
                png->codec->hasTransparencyChunk = true;

            if (std::memcmp (type, "IEND", 4) == 0)
                return;
        }
    }

    bool hasAlpha (const png_codec& codec)
    {
        return codec.channelsInFile == 2 || codec.channelsInFile == 4 || codec.hasTransparencyChunk;
    }

    int channelsOf (int colourType)
    {
        switch (colourType)
        {
            case PNG_COLOR_TYPE_GRAY:
                return 1;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                return 2;
            case PNG_COLOR_TYPE_RGB:
                return 3;
            default:
                return 4;
        }
    }

    void writeToHost (void* context, void* data, int size)
    {
        auto png = static_cast<png_structp> (context);
        png->codec->writeFn (png, static_cast<png_bytep> (data), (png_size_t) size);
    }

    png_structp createStruct (void* errorPtr, png_error_ptr errorFn)
    {
        auto png = new png_struct { errorPtr, new png_codec };
        png->codec->errorFn = errorFn;
        return png;
    }

    void destroyStruct (png_structpp png, png_infopp info)
    {
        if (info != nullptr)
        {
            delete *info;
            *info = nullptr;
        }

        if (png != nullptr && *png != nullptr)
        {
            stbi_image_free ((*png)->codec->pixels);
            delete (*png)->codec;
            delete *png;
            *png = nullptr;
        }
    }
}

extern "C" {
png_structp png_create_read_struct (png_const_charp, void* errorPtr, png_error_ptr errorFn, png_error_ptr)
{
    return createStruct (errorPtr, errorFn);
}

png_structp png_create_write_struct (png_const_charp, void* errorPtr, png_error_ptr errorFn, png_error_ptr)
{
    return createStruct (errorPtr, errorFn);
}

png_infop png_create_info_struct (png_structp)
{
    return new png_info;
}

void png_destroy_read_struct (png_structpp png, png_infopp info, png_infopp)
{
    destroyStruct (png, info);
}

void png_destroy_write_struct (png_structpp png, png_infopp info)
{
    destroyStruct (png, info);
}

void png_set_error_fn (png_structp png, void* errorPtr, png_error_ptr errorFn, png_error_ptr)
{
    png->error_ptr = errorPtr;
    png->codec->errorFn = errorFn;
}

void png_set_read_fn (png_structp png, void* ioPtr, png_rw_ptr readFn)
{
    png->codec->ioPtr = ioPtr;
    png->codec->readFn = readFn;
}

void png_set_write_fn (png_structp png, void* ioPtr, png_rw_ptr writeFn, png_flush_ptr)
{
    png->codec->ioPtr = ioPtr;
    png->codec->writeFn = writeFn;
}

void* png_get_io_ptr (png_structp png)
{
    return png->codec->ioPtr;
}

void png_read_info (png_structp png, png_infop)
{
    auto& codec = *png->codec;
    readWholeFile (png);

    codec.pixels = stbi_load_from_memory (codec.file.data(), (int) codec.file.size(),
                                          &codec.width, &codec.height, &codec.channelsInFile, 4);
    if (codec.pixels == nullptr)
        fail (png, stbi_failure_reason());
}

png_uint_32 png_get_IHDR (png_structp png, png_infop, png_uint_32* width, png_uint_32* height,
                          int* bitDepth, int* colourType, int* interlaceType, int* compressionType, int* filterType)
{
    const auto& codec = *png->codec;
    *width = (png_uint_32) codec.width;
    *height = (png_uint_32) codec.height;
    *bitDepth = 8;
    *colourType = hasAlpha (codec) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;

    for (auto* unknown : { interlaceType, compressionType, filterType })
        if (unknown != nullptr)
            *unknown = 0;

    return 1;
}

png_uint_32 png_get_valid (png_structp png, png_infop, png_uint_32 flag)
{
    return png->codec->hasTransparencyChunk ? (flag & PNG_INFO_tRNS) : 0;
}

png_uint_32 png_get_tRNS (png_structp png, png_infop info, png_bytep* transAlpha, int* numTrans, png_color_16p* transColour)
{
    *transAlpha = nullptr;
    *transColour = nullptr;
    *numTrans = png->codec->hasTransparencyChunk ? 1 : 0;
    return png_get_valid (png, info, PNG_INFO_tRNS);
}

// stb_image already delivers 8-bit RGBA, the result these transformations ask for.
void png_set_strip_16 (png_structp)
{
}
void png_set_expand (png_structp)
{
}
void png_set_gray_to_rgb (png_structp)
{
}
void png_set_add_alpha (png_structp, png_uint_32, int)
{
}

void png_read_image (png_structp png, png_bytepp rows)
{
    const auto& codec = *png->codec;
    const auto rowBytes = (size_t) codec.width * 4;

    for (int y = 0; y < codec.height; ++y)
        std::memcpy (rows[y], codec.pixels + rowBytes * (size_t) y, rowBytes);
}

void png_read_end (png_structp, png_infop)
{
}

void png_set_IHDR (png_structp png, png_infop, png_uint_32 width, png_uint_32 height,
                   int, int colourType, int, int, int)
{
    auto& codec = *png->codec;
    codec.width = (int) width;
    codec.height = (int) height;
    codec.channelsToWrite = channelsOf (colourType);
    codec.rowsToWrite.clear();
    codec.rowsToWrite.reserve ((size_t) width * height * (size_t) codec.channelsToWrite);
}

// stb_image_write writes 8 bits per channel, already the depth JUCE declares.
void png_set_sBIT (png_structp, png_infop, png_color_8p)
{
}
void png_set_shift (png_structp, png_color_8p)
{
}
void png_set_packing (png_structp)
{
}
void png_write_info (png_structp, png_infop)
{
}

void png_write_rows (png_structp png, png_bytepp rows, png_uint_32 numRows)
{
    auto& codec = *png->codec;
    const auto rowBytes = (size_t) codec.width * (size_t) codec.channelsToWrite;

    for (png_uint_32 i = 0; i < numRows; ++i)
        codec.rowsToWrite.insert (codec.rowsToWrite.end(), rows[i], rows[i] + rowBytes);
}

void png_write_end (png_structp png, png_infop)
{
    const auto& codec = *png->codec;

    if (stbi_write_png_to_func (writeToHost, png, codec.width, codec.height, codec.channelsToWrite,
                                codec.rowsToWrite.data(), codec.width * codec.channelsToWrite)
        == 0)
        fail (png, "cannot encode PNG");
}
}
