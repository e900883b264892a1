#include "IconFile.h"

namespace
{
    constexpr int pngFromSize = 256;

    // BITMAPINFOHEADER, the colour rows bottom-up in BGRA, then the 1-bit AND mask (all
    // clear: the alpha decides), each mask row padded to 32 bits.
    juce::MemoryBlock bitmapOf (const juce::Image& image)
    {
        const auto width = image.getWidth(), height = image.getHeight();
        const auto maskRowBytes = ((width + 31) / 32) * 4;
        juce::MemoryOutputStream stream;
        stream.writeInt (40);
        stream.writeInt (width);
        stream.writeInt (2 * height); // colour and mask together
        stream.writeShort (1);
        stream.writeShort (32);
        stream.writeInt (0); // uncompressed
        stream.writeInt (width * height * 4 + maskRowBytes * height);
        stream.writeInt (0);
        stream.writeInt (0);
        stream.writeInt (0);
        stream.writeInt (0);

        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                const juce::uint8 bgra[] = { pixel.getBlue(), pixel.getGreen(), pixel.getRed(), pixel.getAlpha() };
                stream.write (bgra, sizeof (bgra));
            }

        stream.writeRepeatedByte (0, (size_t) (maskRowBytes * height));
        return stream.getMemoryBlock();
    }
}

juce::MemoryBlock pngFile (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::MemoryBlock windowsIconFile (const std::vector<juce::Image>& images)
{
    std::vector<juce::MemoryBlock> bodies;

    for (const auto& image : images)
        bodies.push_back (image.getWidth() >= pngFromSize ? pngFile (image) : bitmapOf (image));

    juce::MemoryOutputStream file;
    file.writeShort (0);
    file.writeShort (1); // icons
    file.writeShort ((short) images.size());
    auto offset = 6 + 16 * (int) images.size();

    for (size_t i = 0; i < images.size(); ++i)
    {
        // 0 stands for 256 in the one-byte width and height.
        file.writeByte ((char) (images[i].getWidth() & 0xff));
        file.writeByte ((char) (images[i].getHeight() & 0xff));
        file.writeByte (0); // no palette
        file.writeByte (0);
        file.writeShort (1);  // planes
        file.writeShort (32); // bits per pixel
        file.writeInt ((int) bodies[i].getSize());
        file.writeInt (offset);
        offset += (int) bodies[i].getSize();
    }

    for (const auto& body : bodies)
        file.write (body.getData(), body.getSize());

    return file.getMemoryBlock();
}
