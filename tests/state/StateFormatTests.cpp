/*
 * Pins down the saved state byte by byte: what a save writes, how its numbers are read, and which
 * values and notifications a restore produces. The helpers save and restore whole blocks, read the
 * parameters back as doubles and log change notifications. The tests go from the text of single
 * numbers to whole blocks, then to round trips and to blocks that must be refused.
 */
#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"
#include "StateEnvelope.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    using StateEnvelope::defaultText;
    using StateEnvelope::header;
    const auto blockOf = StateEnvelope::around;
    const auto settingsBlock = StateEnvelope::withSettings;

    std::string savedState (KrellformAudioProcessor& processor)
    {
        // Keeps the header and the closing zero, so two saves can be compared byte for byte.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    void restore (KrellformAudioProcessor& processor, const std::string& block)
    {
        processor.setStateInformation (block.data(), (int) block.size());
    }

    // Every value in parameter index order, floats widened exactly.
    std::array<double, numParameters> valuesOf (const KrellformAudioProcessor& processor)
    {
        std::array<double, numParameters> values {};

        for (int index = 0; index < numParameters; ++index)
        {
            auto* parameter = processor.getParameters()[index];

            if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
                values[(size_t) index] = floatParameter->get();
            else
                values[(size_t) index] = dynamic_cast<juce::AudioParameterInt&> (*parameter).get();
        }

        return values;
    }

    // Records the index of every parameter change the processor announces, as a host would see them.
    struct NotificationLog : juce::AudioProcessorListener
    {
        explicit NotificationLog (juce::AudioProcessor& p)
            : processor (p)
        {
            // Registers for the log's own lifetime, so a log must be declared after its processor:
            // it is then destroyed first and unregisters from a processor that still exists.
            processor.addListener (this);
        }
        ~NotificationLog() override
        {
            processor.removeListener (this);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            // No lock is taken: where a restore runs on another thread, that thread has ended
            // before the list is read.
            indices.push_back (index);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
        }

        juce::AudioProcessor& processor;
        std::vector<int> indices;
    };

    std::string repeated (const std::string& text, size_t times)
    {
        std::string result;
        result.reserve (text.size() * times);

        for (size_t i = 0; i < times; ++i)
            result += text;

        return result;
    }

    // Hosts restore on worker threads, whose stacks are often far smaller than a main thread's.
    void restoreOnSmallStack (KrellformAudioProcessor& processor, const std::string& block)
    {
        struct RestoreThread : juce::Thread
        {
            // 256 KiB of stack, which a parser that recurses once per nested element would use up
            // long before a million levels.
            RestoreThread (KrellformAudioProcessor& p, const std::string& b)
                : juce::Thread ("state restore", 256 * 1024), processor (p), block (b)
            {
            }

            void run() override
            {
                restore (processor, block);
            }

            KrellformAudioProcessor& processor;
            const std::string& block;
        };

        RestoreThread thread (processor, block);
        ASSERT_TRUE (thread.startThread());
        // -1 waits without a limit. The thread holds references to the processor and the block, so
        // it must end before this function returns.
        EXPECT_TRUE (thread.waitForThreadToExit (-1));
    }

    std::string attributeOf (const std::string& block, const char* name)
    {
        // Meant for a block a processor has just saved: it takes for granted that the text parses
        // and has a settings child.
        const auto document = juce::AudioProcessor::getXmlFromBinary (block.data(), (int) block.size());
        return document->getChildByName ("settings")->getStringAttribute (name).toStdString();
    }
}

TEST (StateFormat, NewInstanceSavesTheDefaultBlock)
{
    // The first state version's block, as every project saved with it holds it.
    const std::string firstVersion = std::string ("\x56\x43\x32\x21\x19\x01\x00\x00", 8) + defaultText + '\0';

    KrellformAudioProcessor processor;

    if (StateEnvelope::laterRowsAtDefault().empty())
    {
        // 8 header bytes, 281 of text and a closing zero make 290. The length field 0x119 is 281,
        // so it leaves the zero out.
        ASSERT_EQ (firstVersion.size(), 290u);
        EXPECT_EQ (savedState (processor), firstVersion);
    }
    else
    {
        // With rows added since, the default text is longer than the first version's, so only the
        // envelope around the current text can be compared.
        EXPECT_EQ (savedState (processor), StateEnvelope::around (defaultText));
    }
}

TEST (StateFormat, FloatTextIsTheExactValueWithTwentyDecimals)
{
    // Rounding happens at the 20th decimal: 0.1f is exactly 0.100000001490116119384765625, which
    // leaves 4765625 after ...11938 and stays; 0.3f leaves 8125 after ...95507 and becomes
    // ...95508. 1.0e-30f has no digit within 20 decimals and is written as zero.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        { 50.0f, "50.00000000000000000000" },
        { -6.5f, "-6.50000000000000000000" },
        { 12.3f, "12.30000019073486328125" },
        { 0.1f, "0.10000000149011611938" },
        { 0.3f, "0.30000001192092895508" }, // rounds the 20th digit up
        { -49.99f, "-49.99000167846679687500" },
        { 100.0f, "100.00000000000000000000" },
        { 0.0f, "0.00000000000000000000" },
        { 1.0e-6f, "0.00000099999999747524" },
        { 1.0e-30f, "0.00000000000000000000" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateText::fromFloat (c.value), c.text) << c.value;
}

TEST (StateFormat, FloatsAreReadUpToTheirFirstOtherCharacter)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    // Exponents too large for 32 bits must not wrap: 4294967297 is 2^32 + 1, so a wrapped
    // -1e4294967297 would read as -10 instead of minus infinity. A zero mantissa stays 0 whatever
    // its exponent, and an e without digits, as in 7e, ends the number.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "12.3", 12.3 },
        { " -6.5dB", -6.5 },
        { "x1", 0.0 },
        { "", 0.0 },
        { "2.5e1", 25.0 },
        { "1e999", infinity },
        { "-1e4294967297", -infinity },
        { "1e-4294967297", 0.0 },
        { "1e0000000000000000002", 100.0 },
        { "-inf", -infinity },
        { "0.00000000000002999999", 2.999999e-14 },
        { "-.5", -0.5 },
        { "1.e2", 100.0 },
        { "7e", 7.0 },
        { "000e3080000000", 0.0 },
        // Beyond the digits that can matter, the rest still count for the magnitude.
        { "1.00000000000000000000000000001", 1.0 },
        { "12.30000019073486328125000000000000000000001", 12.30000019073486328125 },
        { "0.000000000000000000000000000012345678901234567890123", 1.23456789012345678e-29 },
        { "123456789012345678901234567890", 1.23456789012345678e29 },
        { "-98765432109876543210987654321e-40", -9.87654321098765432e-12 },
        { "50000000000000000000000000000000000000000e-40", 5.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateText::toDouble (c.text), c.value) << c.text;

    // Tested apart from the table because nan compares unequal to everything, itself included.
    EXPECT_TRUE (std::isnan (StateText::toDouble ("nan")));

    // Numbers far longer than any saved one.
    const auto million = (size_t) 1000000;
    // Leading zeros, trailing zeros and digits far past a double's precision must not change the
    // value. A million nines is about 10^1000000, beyond the largest double of about 1.8 * 10^308,
    // hence infinity.
    const struct
    {
        std::string text;
        double value;
    } longCases[] = {
        { "0." + repeated ("0", million) + "5", 0.0 },
        { repeated ("0", million) + "5.5", 5.5 },
        { "0.5" + repeated ("0", million), 0.5 },
        { "12.3" + repeated ("0", million) + "1", 12.3 },
        { repeated ("9", million), infinity },
        { "-" + repeated ("0", million), -0.0 },
    };

    // -0.0 equals 0.0 here, so the sign of zero is not checked. Only 20 characters of the text are
    // printed, as a failure would otherwise print a million.
    for (const auto& c : longCases)
        EXPECT_EQ (StateText::toDouble (c.text), c.value) << c.text.substr (0, 20) << "...";
}

TEST (StateFormat, IntegersAreReadAsAtoiReadsThem)
{
    // Reading stops at the first character that is not a digit, so 440.9 is 440 without rounding.
    // A sign counts only directly before a digit, which makes "- 5" zero. Numbers out of range
    // stop at the limit: 2147483648, one past INT_MAX, gives INT_MAX and does not wrap to INT_MIN.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        { "440", 440 },
        { "440.9", 440 },
        { "x12", 0 },
        { "", 0 },
        { " \t\n-12abc", -12 },
        { "+7", 7 },
        { "- 5", 0 },
        { "2147483647", INT_MAX },
        { "2147483648", INT_MAX },
        { "99999999999999999999", INT_MAX },
        { "-2147483648", INT_MIN },
        { "-99999999999999999999", INT_MIN },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateText::toInteger (c.text), c.value) << c.text;
}

TEST (StateFormat, RestoreAppliesEachBlockAndNotifiesEachChangeOnceInOrder)
{
    // The expected values of the first state version's nine rows; none of these blocks
    // holds a row added since, which restores its default and notifies nothing.
    using FirstNine = std::array<double, 9>;
    const auto magic = StateEnvelope::magic;
    FirstNine defaults {};
    for (size_t index = 0; index < defaults.size(); ++index)
        defaults[index] = parameterTable[index].defaultValue;

    const std::string fullText = "<root><version>1.3</version><settings mix=\"25\" gainin=\"-12.5\" gainout=\"12.5\" "
                                 "drive=\"12.5\" drive2=\"50\" tone=\"440\" tonepost=\"5000\" symmetry=\"75\" "
                                 "filtermode=\"2\"/></root>";
    // Each differs from its default, so all nine notify, and each fits a float exactly, so it can
    // be compared without a tolerance.
    const FirstNine fullValues { 25, -12.5, 12.5, 12.5, 50, 440, 5000, 75, 2 };
    const std::vector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8 };

    // A row gives the values after the restore and the indices notified, in order. A parameter
    // that already has the value stays silent: mix="50" is its default, so index 0 is missing from
    // the gain rows.
    const struct
    {
        const char* name;
        // The length field decides how much is read. 4000 is more than there is, so all that is
        // there counts; text past a shorter count is ignored; 0 and fields that are negative as
        // signed numbers, such as 0xfffffff0 = -16, refuse the block and leave the defaults.
        std::string block;
        // In a usable block a missing attribute counts as 0 and is then limited to the range:
        // tonepost starts at 1, so 0 becomes 1. Finite numbers beyond a range go to its nearest
        // end, mix 250 to 100, while infinite ones and nan count as 0: gainout="1e999" gives 0,
        // not 50.
        FirstNine values;
        // A usable gain is applied after the two gains were set: gainin -10 and gainout -20 notify
        // 1, 2, then gain 6.25 sets gainin to 0 and gainout to 6.25 and notifies 1, 2 again.
        std::vector<int> notified;
    } cases[] = {
        { "the default block", blockOf (defaultText), defaults, {} },
        { "every parameter", blockOf (fullText), fullValues, all },
        { "length field beyond the data", header (magic, 4000) + fullText, fullValues, all },
        { "bytes after the counted text", blockOf (fullText) + "<root><settings mix=\"1\"/></root>", fullValues, all },
        { "other element names, version and extra content",
          blockOf ("<state extra=\"1\"><version>9.9</version><other mix=\"1\"/><settings mix=\"25\" gainin=\"-12.5\" "
                   "gainout=\"12.5\" drive=\"12.5\" drive2=\"50\" tone=\"440\" tonepost=\"5000\" symmetry=\"75\" "
                   "filtermode=\"2\" colour=\"red\"><child/></settings><settings mix=\"1\"/></state>"),
          fullValues, all },
        { "extra content nested a hundred levels deep",
          blockOf ("<root><settings mix=\"25\" gainin=\"-12.5\" gainout=\"12.5\" drive=\"12.5\" drive2=\"50\" "
                   "tone=\"440\" tonepost=\"5000\" symmetry=\"75\" filtermode=\"2\">"
                   + repeated ("<a>", 100) + repeated ("</a>", 100) + "</settings></root>"),
          fullValues, all },
        { "gain overrides both gains",
          settingsBlock ("mix=\"50\" gainin=\"-10\" gainout=\"-20\" gain=\"6.25\" tone=\"20\" tonepost=\"20000\" symmetry=\"50\""),
          { 50, 0, 6.25, 0, 0, 20, 20000, 50, 0 },
          { 1, 2, 1, 2 } },
        { "negative gain is ignored",
          settingsBlock ("mix=\"50\" gainin=\"-10\" gainout=\"-12.5\" gain=\"-3\" tone=\"20\" tonepost=\"20000\" symmetry=\"50\""),
          { 50, -10, -12.5, 0, 0, 20, 20000, 50, 0 },
          { 1, 2 } },
        { "nan gain is ignored",
          settingsBlock ("mix=\"50\" gainin=\"-10\" gain=\"nan\" tone=\"20\" tonepost=\"20000\" symmetry=\"50\""),
          { 50, -10, 0, 0, 0, 20, 20000, 50, 0 },
          { 1 } },
        { "missing attributes count as 0", settingsBlock ("mix=\"25\""), { 25, 0, 0, 0, 0, 0, 1, 0, 0 }, { 0, 5, 6, 7 } },
        { "tag case ignored, attribute case kept",
          blockOf ("<root><SETTINGS MIX=\"30\" tone=\"20\" tonepost=\"20000\" symmetry=\"50\"/></root>"),
          { 0, 0, 0, 0, 0, 20, 20000, 50, 0 },
          { 0 } },
        { "numbers read up to their first other character",
          settingsBlock ("mix=\"12.3\" tone=\"440.9\" tonepost=\"x1\" symmetry=\"25%\" filtermode=\" 1\""),
          { 12.3f, 0, 0, 0, 0, 440, 1, 25, 1 },
          { 0, 5, 6, 7, 8 } },
        { "values beyond the ranges are limited",
          settingsBlock ("mix=\"250\" gainin=\"-1e300\" gainout=\"1e999\" drive=\"nan\" drive2=\"-inf\" tone=\"99999\" "
                         "tonepost=\"-5\" symmetry=\"-0.5\" filtermode=\"7\""),
          { 100, -50, 0, 0, 0, 20000, 1, 0, 2 },
          { 0, 1, 5, 6, 7, 8 } },
        { "empty", {}, defaults, {} },
        { "header only", header (magic, 281), defaults, {} },
        { "other magic", header (0x21324357, (juce::uint32) fullText.size()) + fullText + '\0', defaults, {} },
        { "length field 0", header (magic, 0) + fullText + '\0', defaults, {} },
        { "negative length field", header (magic, 0xfffffff0) + fullText + '\0', defaults, {} },
        { "lowest negative length field", header (magic, 0x80000000) + fullText + '\0', defaults, {} },
        { "text that is not XML", blockOf ("mix=30 tone=440"), defaults, {} },
        { "text cut short", blockOf (fullText.substr (0, 100)), defaults, {} },
        { "text that is not UTF-8", blockOf ("<root><settings colour=\"\xc3 \" mix=\"25\"/></root>"), defaults, {} },
        { "no settings", blockOf ("<root><version>1.3</version><setting mix=\"25\"/></root>"), defaults, {} },
        // The framework's parser once read past the end of its text in these.
        { "text ending in a character reference", blockOf ("<root><settings mix=\"25\"/>&#x"), defaults, {} },
        { "attribute ending in a character reference", blockOf ("<root><settings mix=\"25&#x4"), defaults, {} },
        { "entity read as markup ending in a character reference",
          blockOf ("<root><settings mix=\"25\"/>&<a>&#x4;</root>"),
          defaults,
          {} },
        // ...and looped for ever on this one.
        { "processing instruction before text",
          blockOf ("<root><settings mix=\"25\"><?x?>text</settings></root>"),
          { 25, 0, 0, 0, 0, 0, 1, 0, 0 },
          { 0, 5, 6, 7 } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case starts from the defaults, which both the refused blocks
        // and the silent parameters rely on.
        KrellformAudioProcessor processor;
        NotificationLog log (processor);

        restore (processor, c.block);

        const auto values = valuesOf (processor);

        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ (values[i], i < c.values.size() ? c.values[i] : parameterTable[i].defaultValue)
                << c.name << ", parameter " << i;

        EXPECT_EQ (log.indices, c.notified) << c.name;
    }
}

TEST (StateFormat, SaveChangeRestoreBringsEveryParameterBack)
{
    KrellformAudioProcessor processor;
    restore (processor, settingsBlock ("mix=\"12.3\" gainin=\"-37.1\" gainout=\"3.3\" drive=\"7.77\" drive2=\"49.9\" "
                                       "tone=\"440\" tonepost=\"5000\" symmetry=\"0.1\" filtermode=\"2\""));
    const auto saved = savedState (processor);
    const auto values = valuesOf (processor);

    // Moves each parameter off its saved value, or it would not notify below: 0.61 puts
    // filtermode, a range of 0 to 2, at 1 where 2 was saved.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.61f);

    NotificationLog log (processor);
    restore (processor, saved);
    EXPECT_EQ (valuesOf (processor), values);
    EXPECT_EQ (log.indices.size(), (size_t) numParameters);

    // The log still holds the notifications of the first restore, so an unchanged size means that
    // this one added none.
    restore (processor, saved);
    EXPECT_EQ (log.indices.size(), (size_t) numParameters) << "restoring the current values notifies nothing";
    EXPECT_EQ (attributeOf (saved, "mix"), "12.30000019073486328125");
}

// Every reopen of a project must write the bytes it read, so a restored float has to
// land on the stored value nearest to the one in the block, on the skewed ranges too.
TEST (StateFormat, RestoredFloatsLandNearestAndResaveUnchanged)
{
    // The texts include the ends of each range and values a hair away from them; for the gains
    // also both sides of 0, where the symmetric skew turns.
    const struct
    {
        const char* id;
        int index;
        std::vector<const char*> texts;
    } ranges[] = {
        { "mix", 0, { "0", "1e-7", "0.1", "12.3", "50", "99.99", "99.999997", "100" } },
        { "gainin", 1, { "-50", "-49.9999999", "-49.99999", "-49.9999", "-37.77", "-12.3", "-0.001", "-1e-6", "0", "1e-7", "2e-4", "0.3", "6", "12.3", "33.333", "49.99", "49.99999", "50" } },
        { "gainout", 2, { "-50", "-45.678", "-0.01", "0", "3e-5", "0.77", "21.1", "49.9999", "50" } },
        { "drive", 3, { "0", "3e-14", "1e-9", "1e-6", "0.01", "0.7", "12.3", "25", "49.999", "49.99999", "50" } },
        { "drive2", 4, { "0", "2.5e-12", "3e-7", "0.05", "4.4", "31.7", "49.9998", "50" } },
        { "symmetry", 7, { "0", "1e-5", "33.3", "66.7", "99.9999", "100" } },
    };

    // How far, in float steps of the normalised value, the search for the nearest
    // stored value looks on either side of convertTo0to1's answer, which near the
    // bottom of the symmetric gains can be tens of thousands of steps off.
    constexpr int window = 1 << 16;

    for (const auto& range : ranges)
    {
        for (const auto* text : range.texts)
        {
            const auto name = std::string (range.id) + "=" + text;
            // The value a restore aims at, rounded to float since that is what a parameter holds.
            const auto target = (float) juce::String (text).getDoubleValue();

            KrellformAudioProcessor first;
            restore (first, settingsBlock (std::string (range.id) + "=\"" + text + "\""));
            const auto saved = savedState (first);
            const auto restored = (float) valuesOf (first)[(size_t) range.index];

            auto& parameter = *static_cast<juce::AudioParameterFloat*> (first.getParameters()[range.index]);
            // Starts at the distance the restore reached; the search can only lower it, so the
            // check below fails as soon as one nearer stored value is in the window.
            auto nearest = std::abs (restored - target);
            auto normalised = parameter.convertTo0to1 (target);

            // Walks 65536 floats down first. nextafter stops at its target, so the value never
            // goes below 0, the bottom of the normalised range.
            for (int step = 0; step < window; ++step)
                normalised = std::nextafter (normalised, 0.0f);

            // Then climbs 131072 steps, through the starting point and at least as far above it,
            // unless 1 stops it.
            for (int step = 0; step < 2 * window; ++step, normalised = std::nextafter (normalised, 1.0f))
                nearest = std::min (nearest, std::abs (parameter.convertFrom0to1 (normalised) - target));

            // Distances are compared, not values: two stored values equally far from the target on
            // either side are both right.
            EXPECT_EQ (std::abs (restored - target), nearest) << name;

            // A second processor, so that nothing left in the first can help the bytes come out
            // the same.
            KrellformAudioProcessor second;
            restore (second, saved);
            EXPECT_EQ (savedState (second), saved) << name;
        }
    }
}

// No block may crash or hang a host, whatever the thread: every one of these is refused
// as a whole, and quickly, on a thread with a small stack.
TEST (StateFormat, HostileBlocksAreRefusedOnASmallThreadStack)
{
    const auto million = (size_t) 1000000;
    // Each block holds a usable mix of 25, so a restore that kept what it could read before giving
    // up would show as a change.
    const std::string settings = "<settings mix=\"25\"/>";
    // 100000 characters referenced 100000 times would expand to 10^10, so such a block must be
    // refused before that work is done. The parameter entity row would come to 5 * 10^9.
    const std::string longValue = repeated ("x", 100000);

    const struct
    {
        const char* name;
        std::string block;
    } cases[] = {
        { "a million nested elements", blockOf ("<root>" + settings + repeated ("<a>", million)) },
        { "a million nested elements, closed",
          blockOf ("<root>" + settings + repeated ("<a>", million) + repeated ("</a>", million) + "</root>") },
        { "a million nested elements inside settings",
          blockOf ("<root><settings mix=\"25\">" + repeated ("<a>", million) + repeated ("</a>", million) + "</settings></root>") },
        { "an entity that names itself",
          blockOf ("<!DOCTYPE r [<!ENTITY b \"&&b;\">]><root>" + settings + "&b;</root>") },
        { "an entity value with a reference after a semicolon",
          blockOf ("<!DOCTYPE r [<!ENTITY b \"ab;&\">]><root>" + settings + "&b;</root>") },
        { "a long entity referenced many times",
          blockOf ("<!DOCTYPE r [<!ENTITY b \"" + longValue + "\">]><root>" + settings + repeated ("&b;", 100000) + "</root>") },
        { "a long entity referenced many times in an attribute",
          blockOf ("<!DOCTYPE r [<!ENTITY b \"" + longValue + "\">]><root><settings mix=\"25\" x=\""
                   + repeated ("&b;", 100000) + "\"/></root>") },
        { "many distinct attribute names", [&] {
             std::string attributes;
             // Names x0 to x99999 are all different: a parser that compares each new name with
             // those before it would make about 5 * 10^9 comparisons.
             for (int i = 0; i < 100000; ++i)
                 attributes += " x" + std::to_string (i) + "=\"1\"";
             return blockOf ("<root><settings mix=\"25\"" + attributes + "/></root>");
         }() },
        { "many distinct element names", [&] {
             std::string elements;
             for (int i = 0; i < 100000; ++i)
                 elements += "<x" + std::to_string (i) + "/>";
             return blockOf ("<root>" + settings + elements + "</root>");
         }() },
        { "a long parameter entity referenced many times", blockOf ("<!DOCTYPE r [<!ENTITY % p \"" + repeated ("y ", 50000) + "\">" + repeated (" %p;", 50000) + "]><root>" + settings + "&q;</root>") },
    };

    for (const auto& c : cases)
    {
        KrellformAudioProcessor processor;
        const auto before = valuesOf (processor);
        NotificationLog log (processor);

        restoreOnSmallStack (processor, c.block);

        EXPECT_EQ (valuesOf (processor), before) << c.name;
        // A value changed and set back would pass the comparison above, but would notify.
        EXPECT_TRUE (log.indices.empty()) << c.name;
    }
}
