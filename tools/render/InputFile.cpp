#include "InputFile.h"

#include "AudioFileReader.h"
#include "RenderError.h"

#include <iomanip>
#include <sstream>
#include <sys/stat.h>

namespace
{
    void checkLength (const std::string& path, const AudioFileLayout& layout, std::ostream& warnings)
    {
        if (layout.framesPresent <= 0)
            throw renderFailed ("input file " + path + " holds no audio frames");

        if (layout.framesPresent < layout.claimedFrames)
            warnings << "krellform-render: warning: " << path << " claims " << layout.claimedFrames
                     << " frames but holds only " << layout.framesPresent << "; rendering those "
                     << layout.framesPresent << std::endl;
    }

    void checkSampleRate (const std::string& path, const AudioFileLayout& layout, std::ostream& warnings)
    {
        if (layout.statedSampleRate == layout.sampleRate)
            return;

        std::ostringstream stated;
        stated << std::setprecision (12) << layout.statedSampleRate;
        warnings << "krellform-render: warning: " << path << " gives a sample rate of " << stated.str()
                 << " Hz, not a whole number; rendering at the nearest, " << layout.sampleRate << " Hz" << std::endl;
    }

    // A pipe or device is refused before it is opened: opening a FIFO waits for a writer,
    // and the chunks are found by seeking. Told apart by the file's mode itself, as the
    // framework takes a socket for a directory.
    void checkIsRegularFile (const std::string& path)
    {
        struct stat status = {};

        if (stat (path.c_str(), &status) != 0)
            throw renderFailed ("input file not found: " + path);

        if (S_ISDIR (status.st_mode))
            throw renderFailed ("cannot read input file " + path + ": it is a directory");

        if (!S_ISREG (status.st_mode))
            throw renderFailed ("cannot read input file " + path
                                + ": it must be a regular file, not a pipe, device or socket");
    }
}

std::unique_ptr<SignalSource> openInputFile (const juce::File& file, std::ostream& warnings)
{
    const auto path = file.getFullPathName().toStdString();

    checkIsRegularFile (path);
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        throw renderFailed ("cannot read input file " + path + ": " + stream->getStatus().getErrorMessage().toStdString());

    try
    {
        // Buffered for the walk, which may take a file of a million tiny chunks.
        juce::BufferedInputStream buffered (stream.get(), 1 << 16, false);
        const auto layout = readAudioFileLayout (buffered);
        checkLength (path, layout, warnings);
        checkSampleRate (path, layout, warnings);
        return std::make_unique<AudioFileReader> (std::move (stream), layout);
    }
    catch (const AudioFileProblem& problem)
    {
        if (problem.kind == AudioFileProblem::Kind::notAudio)
            throw renderFailed ("unsupported audio format in " + path + " (WAV and AIFF can be read)");

        throw renderFailed ("unsupported audio format in " + path + ": " + problem.what());
    }
}
