#include "KrellformIcon.h"

#include <gtest/gtest.h>

// The committed icons (resources/icons) against the drawing code, and what a desktop or
// Windows reads from them.
namespace
{
    const juce::File icons (KRELLFORM_ICONS_DIR);

    juce::Image committedPng (int size)
    {
        return juce::ImageFileFormat::loadFrom (icons.getChildFile ("krellform-" + juce::String (size) + ".png"));
    }

    // Each image in an .ico, decoded as Windows does: PNG, or a 32-bit bitmap bottom-up.
    std::vector<juce::Image> imagesIn (const juce::MemoryBlock& ico)
    {
        juce::MemoryInputStream in (ico, false);
        std::vector<juce::Image> images;

        if (in.readShort() != 0 || in.readShort() != 1)
            return images;

        const auto count = in.readShort();

        for (int entry = 0; entry < count; ++entry)
        {
            in.setPosition (6 + 16 * entry + 8);
            const auto size = (size_t) in.readInt();
            const auto offset = (size_t) in.readInt();
            const auto* body = static_cast<const juce::uint8*> (ico.getData()) + offset;

            if (size > 8 && body[0] == 0x89 && body[1] == 'P')
            {
                images.push_back (juce::PNGImageFormat::loadFrom (body, size));
                continue;
            }

            juce::MemoryInputStream bitmap (body, size, false);
            const auto header = bitmap.readInt(), width = bitmap.readInt(), doubledHeight = bitmap.readInt();
            bitmap.readShort();
            const auto bits = bitmap.readShort();

            if (header != 40 || bits != 32 || doubledHeight != 2 * width)
                return {};

            juce::Image image (juce::Image::ARGB, width, width, true);
            bitmap.setPosition (header);

            for (int y = width - 1; y >= 0; --y)
                for (int x = 0; x < width; ++x)
                {
                    juce::uint8 bgra[4];
                    bitmap.read (bgra, 4);
                    image.setPixelAt (x, y, juce::Colour (bgra[2], bgra[1], bgra[0], bgra[3]));
                }

            images.push_back (image);
        }

        return images;
    }

    // Largest difference of any channel, premultiplied as images hold them.
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
                for (const auto& [u, v] : { std::pair { p.getAlpha(), q.getAlpha() }, std::pair { p.getRed(), q.getRed() },
                                            std::pair { p.getGreen(), q.getGreen() }, std::pair { p.getBlue(), q.getBlue() } })
                    largest = juce::jmax (largest, std::abs ((int) u - (int) v));
            }

        return largest;
    }
}

// The committed files are what the drawing code draws now, within a step of rounding
// between processors (the wave is antialiased in floating point).
TEST (Icon, CommittedSizesAreTheDrawnIcon)
{
    for (const auto size : krellformIconSizes)
    {
        SCOPED_TRACE (size);
        const auto committed = committedPng (size);
        ASSERT_TRUE (committed.isValid());
        ASSERT_EQ (committed.getBounds(), juce::Rectangle<int> (size, size));
        EXPECT_LE (largestDifference (committed, drawKrellformIcon (size)), 2);
    }
}

// Windows finds every size in the .ico, each the same pixels as the PNG of that size.
TEST (Icon, WindowsIconHoldsEverySize)
{
    juce::MemoryBlock ico;
    ASSERT_TRUE (icons.getChildFile ("Krellform.ico").loadFileAsData (ico));
    const auto images = imagesIn (ico);

    ASSERT_EQ (images.size(), krellformIconSizes.size());

    for (size_t i = 0; i < images.size(); ++i)
    {
        SCOPED_TRACE (krellformIconSizes[i]);
        const auto png = committedPng (krellformIconSizes[i]);
        ASSERT_EQ (images[i].getBounds(), png.getBounds());
        EXPECT_EQ (largestDifference (images[i], png), 0);
    }
}

// At every size the wave stands out from the well: enough of the square is its colour,
// and the corners are clear, so that it reads as a rounded square on any panel.
// The sizes side by side, each also enlarged to 256 pixels, in icon-sizes.png for a
// look.
TEST (Icon, EverySizeShowsTheWave)
{
    juce::Image sheet (juce::Image::ARGB, 256 * (int) krellformIconSizes.size(), 512, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff808080));
    int left = 0;

    for (const auto size : krellformIconSizes)
    {
        SCOPED_TRACE (size);
        const auto icon = drawKrellformIcon (size);
        int wave = 0;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (const auto pixel = icon.getPixelAt (x, y); pixel.getSaturation() > 0.4f && pixel.getBrightness() > 0.5f)
                    ++wave;

        EXPECT_GT (wave, size * size / 10) << "wave pixels: " << wave;
        // The corners' edge pixels are antialiased: nearly clear.
        EXPECT_LT (icon.getPixelAt (0, 0).getAlpha(), 16);
        EXPECT_LT (icon.getPixelAt (size - 1, size - 1).getAlpha(), 16);

        g.drawImageAt (icon, left + (256 - size) / 2, (256 - size) / 2);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (icon, { (float) left, 256.0f, 256.0f, 256.0f });
        left += 256;
    }

    juce::FileOutputStream out (juce::File (KRELLFORM_TEST_OUTPUT_DIR).getChildFile ("icon-sizes.png"));
    out.truncate();
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (sheet, out));
}
