// Writes the state fuzzer's large seeds into the folder it is given: documents that are
// deep, long or wide, up to a megabyte, each in the plug-in's binary envelope. They are
// made at build time rather than kept in the tree.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
    std::string repeated (const std::string& part, int count)
    {
        std::string text;
        text.reserve (part.size() * (size_t) count);

        for (int i = 0; i < count; ++i)
            text += part;

        return text;
    }

    const std::string everyParameter = "<settings mix=\"25\" gainin=\"-12.5\" gainout=\"12.5\" drive=\"12.5\" drive2=\"50\" "
                                       "tone=\"440\" tonepost=\"5000\" symmetry=\"75\" filtermode=\"2\"/>";

    std::string manyAttributes()
    {
        std::string attributes;

        for (int i = 0; i < 5000; ++i)
            attributes += "x" + std::to_string (i) + "=\"" + std::to_string (i) + "\" ";

        return "<root><settings " + attributes + "mix=\"25\" gain=\"6\"/></root>";
    }

    struct Seed
    {
        const char* name;
        std::string document;
    };

    // The envelope: a magic number, the text's length in bytes, the text and its terminator.
    bool write (const std::string& folder, const Seed& seed)
    {
        std::ofstream file (folder + "/" + seed.name, std::ios::binary);
        const auto length = (std::uint32_t) seed.document.size();
        const char header[] { 'V', 'C', '2', '!', (char) (length & 0xff), (char) ((length >> 8) & 0xff),
                              (char) ((length >> 16) & 0xff), (char) (length >> 24) };
        file.write (header, sizeof (header));
        file.write (seed.document.c_str(), (std::streamsize) seed.document.size() + 1);
        return file.good();
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }

    const Seed seeds[] {
        // Reading a number was once quadratic in its length.
        { "long-mix", "<root><settings mix=\"12." + repeated ("0741852963", 100000) + "\" tone=\"440\"/></root>" },
        { "long-exponent-and-zeros", "<root><settings mix=\"0." + repeated ("0", 30000) + "5e" + repeated ("9", 30000)
                                         + "\" gain=\"" + repeated ("0", 20000) + "6\"/></root>" },
        { "long-tone", "<root><settings mix=\"25\" tone=\"" + repeated ("4", 50000) + "\" tonepost=\"-"
                           + repeated ("9", 10000) + "\"/></root>" },
        { "deep-nesting", "<root>" + everyParameter + repeated ("<a>", 20000) },
        { "deep-nesting-in-settings", "<root><settings mix=\"25\">" + repeated ("<a>", 10000) + repeated ("</a>", 10000)
                                          + "</settings></root>" },
        { "many-children", "<root>" + repeated ("<other mix=\"1\"/>", 5000) + everyParameter + "</root>" },
        { "many-attributes", manyAttributes() },
    };

    for (const auto& seed : seeds)
    {
        if (!write (argv[1], seed))
        {
            std::fprintf (stderr, "%s: cannot write %s/%s\n", argv[0], argv[1], seed.name);
            return 1;
        }
    }

    return 0;
}
