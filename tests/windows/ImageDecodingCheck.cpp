#include "ProbeReport.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

// JUCE's image loaders in the Windows build, through the libpng and libjpeg entry points
// this build provides. PNG files of each kind a plug-in's artwork might be, decoded to
// the pixels JUCE's own loader gives them everywhere else (alpha premultiplied, and read
// back unpremultiplied, so 255 at alpha 128 comes back as 253).
namespace
{
    using Pixels = std::vector<juce::uint32>;

    struct PngCase
    {
        const char* what;
        Bytes file;
        int width, height;
        juce::Image::PixelFormat format;
        Pixels pixels; // ARGB, row by row
    };

    const PngCase pngCases[] {
        { "8-bit RGBA: opaque red, green at alpha 128, transparent blue, opaque white",
          { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
            0x24, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
            0x1f, 0x08, 0x1b, 0x18, 0xc0, 0x34, 0x10, 0x00, 0x00, 0x3f, 0xd7, 0x08, 0x79, 0x8f, 0x13, 0x8a,
            0x8a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 },
          2,
          2,
          juce::Image::ARGB,
          { 0xffff0000, 0x8000fd00, 0x00000000, 0xffffffff } },
        { "8-bit RGB",
          { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x94, 0x82, 0x83,
            0xe3, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xe0, 0x12, 0x91, 0x3b,
            0x91, 0x62, 0xc4, 0xf0, 0x9f, 0x01, 0x00, 0x0b, 0x40, 0x02, 0x9a, 0x9c, 0x99, 0x1f, 0xad, 0x00,
            0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 },
          3,
          1,
          juce::Image::RGB,
          { 0xff0a141e, 0xffc86432, 0xff00ff00 } },
        { "palette with a transparency chunk: red at alpha 128, opaque blue",
          { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xc3, 0xfc, 0x8f,
            0xb8, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x6c,
            0xa1, 0xfd, 0x8e, 0x00, 0x00, 0x00, 0x01, 0x74, 0x52, 0x4e, 0x53, 0x80, 0xad, 0x5e, 0x5b, 0x46,
            0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x04, 0x00, 0x00,
            0x04, 0x00, 0x02, 0xbf, 0x7a, 0x3f, 0x4a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
            0x42, 0x60, 0x82 },
          2,
          1,
          juce::Image::ARGB,
          { 0x80fd0000, 0xff0000ff } },
        { "16-bit grey: 0x8000 and 0xffff, cut to their high bytes",
          { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x81, 0xd9, 0xfc,
            0x15, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x68, 0x60, 0xf8, 0xff,
            0x1f, 0x00, 0x05, 0x02, 0x02, 0x7f, 0x16, 0x5e, 0xc4, 0x65, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
            0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 },
          2,
          1,
          juce::Image::RGB,
          { 0xff808080, 0xffffffff } },
    };

    juce::Image decode (const Bytes& file)
    {
        return juce::ImageFileFormat::loadFrom (file.data(), file.size());
    }

    void checkPngCase (ProbeReport& report, const PngCase& row)
    {
        report.beginCase (row.what);
        const auto image = decode (row.file);
        report.expect (image.isValid(), "the image decodes");

        if (!image.isValid())
            return;

        report.expectEqual (image.getWidth(), row.width, "width");
        report.expectEqual (image.getHeight(), row.height, "height");
        report.expectEqual (static_cast<int> (image.getFormat()), static_cast<int> (row.format), "pixel format");

        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                report.expectEqual (image.getPixelAt (x, y).getARGB(), row.pixels[static_cast<size_t> (y * row.width + x)],
                                    "pixel " + std::to_string (x) + ", " + std::to_string (y));
    }

    // Damaged files give no image, and nothing crashes or hangs reading them.
    void checkDamagedFiles (ProbeReport& report)
    {
        report.beginCase ("damaged PNG files");
        const auto& whole = pngCases[0].file;

        const Bytes truncated (whole.begin(), whole.begin() + 50);
        report.expect (!decode (truncated).isValid(), "a file cut off inside its image data gives no image");

        auto badData = whole;
        badData[45] ^= 0xff;
        report.expect (!decode (badData).isValid(), "a file with damaged image data gives no image");
    }

    // Written by JUCE's PNG writer and read back, through both directions of the codec.
    // Opaque, so that no premultiplying rounds the colours on the way.
    void checkRoundTrip (ProbeReport& report)
    {
        report.beginCase ("PNG written and read back");
        const auto& opaque = pngCases[1];

        juce::MemoryOutputStream written;
        report.expect (juce::PNGImageFormat().writeImageToStream (decode (opaque.file), written), "the image is written");

        const auto readBack = juce::ImageFileFormat::loadFrom (written.getData(), written.getDataSize());
        report.expect (readBack.isValid(), "the written file decodes");

        if (readBack.isValid())
            for (int x = 0; x < opaque.width; ++x)
                report.expectEqual (readBack.getPixelAt (x, 0).getARGB(), opaque.pixels[static_cast<size_t> (x)],
                                    "pixel " + std::to_string (x));
    }

    // JPEG is lossy, so a flat colour comes back within a few steps per channel; a file
    // cut off after its start marker gives no image.
    void checkJpeg (ProbeReport& report)
    {
        report.beginCase ("JPEG written and read back");
        const juce::Colour colour (0xff2080c0);
        juce::Image flat (juce::Image::RGB, 16, 16, false);
        flat.clear (flat.getBounds(), colour);

        juce::MemoryOutputStream written;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (1.0f);
        report.expect (jpeg.writeImageToStream (flat, written), "the image is written");

        const auto readBack = juce::ImageFileFormat::loadFrom (written.getData(), written.getDataSize());
        report.expect (readBack.isValid(), "the written file decodes");
        report.expectEqual (readBack.getWidth(), 16, "width");
        report.expectEqual (readBack.getHeight(), 16, "height");

        if (readBack.isValid())
        {
            const auto centre = readBack.getPixelAt (8, 8);
            const auto near = [] (juce::uint8 actual, int expected) { return std::abs (actual - expected) <= 3; };
            report.expect (near (centre.getRed(), 0x20) && near (centre.getGreen(), 0x80) && near (centre.getBlue(), 0xc0),
                           "the colour survives: " + centre.toDisplayString (false).toStdString());
        }

        const auto* start = static_cast<const juce::uint8*> (written.getData());
        const Bytes truncated (start, start + 24);
        report.expect (!decode (truncated).isValid(), "a file cut off after its header gives no image");
    }

    // The editor's background, as the plug-ins embed it.
    void checkArtwork (ProbeReport& report)
    {
        report.beginCase ("the embedded artwork");
        const auto artwork = juce::ImageFileFormat::loadFrom (BinaryData::Krellform_png, BinaryData::Krellform_pngSize);
        report.expect (artwork.isValid(), "the artwork decodes");
        report.expectEqual (artwork.getWidth(), 115, "width");
        report.expectEqual (artwork.getHeight(), 164, "height");

        if (!artwork.isValid())
            return;

        struct Pixel
        {
            int x, y;
            juce::uint32 argb;
            const char* what;
        };

        const Pixel pixels[] {
            { 0, 0, 0xff2c3638, "panel" },
            { 60, 1, 0xffac2b2b, "rule above the title" },
            { 60, 13, 0xff2b2dac, "rule below the title" },
            { 1, 27, 0xff677d82, "mix frame" },
            { 2, 28, 0xff1e2526, "mix well" },
            { 12, 44, 0xff535c80, "gain in frame, left end" },
            { 62, 44, 0xff69586a, "gain in frame, middle" },
            { 113, 44, 0xff805353, "gain in frame, right end" },
        };

        for (const auto& row : pixels)
            report.expectEqual (artwork.getPixelAt (row.x, row.y).getARGB(), row.argb, row.what);
    }
}

int main()
{
    ProbeReport report;

    for (const auto& row : pngCases)
        checkPngCase (report, row);

    checkDamagedFiles (report);
    checkRoundTrip (report);
    checkJpeg (report);
    checkArtwork (report);
    return report.finish();
}
