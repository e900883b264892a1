#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <string>
#include <vector>

// Runs the built krellform-render with these arguments and waits for it.
struct ToolResult
{
    int exitCode;
    std::string output; // stdout and stderr together
};

ToolResult runRenderTool (const std::vector<juce::String>& arguments);

// The same started through a launcher command, which ends with the tool's arguments
// ("setpriv ...", "unshare ... sh -c ...").
ToolResult runRenderToolThrough (const std::vector<juce::String>& launcher, const std::vector<juce::String>& arguments);

// The tool's path, for launchers that take it as an argument.
juce::String renderToolPath();

// The tool's command line as exec takes it; argv() points into the object.
class ToolCommandLine
{
public:
    explicit ToolCommandLine (const std::vector<juce::String>& arguments);

    char* const* argv()
    {
        return pointers.data();
    }

private:
    std::vector<std::string> words;
    std::vector<char*> pointers;

    JUCE_DECLARE_NON_COPYABLE (ToolCommandLine)
};

// Another copy of the tool's binary, or its name for the launcher to find, started
// through a launcher as above (and under the emulator in a cross build).
ToolResult runToolCopyThrough (const std::vector<juce::String>& launcher, const juce::String& program,
                               const std::vector<juce::String>& arguments);

// True in a cross build, where the tool only starts under an emulator.
bool toolRunsUnderAnEmulator();

// The same with stdout and stderr on a pseudo-terminal, as in an interactive shell.
ToolResult runRenderToolOnTerminal (const std::vector<juce::String>& arguments);

// A folder of its own for each test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    juce::File file (const juce::String& name) const
    {
        return folder.getChildFile (name);
    }
    juce::String path (const juce::String& name) const
    {
        return file (name).getFullPathName();
    }
    // The text with every "@" standing for the folder, as the tests' tables write paths.
    juce::String expanded (const juce::String& text) const
    {
        return text.replace ("@", folder.getFullPathName());
    }
    juce::StringArray fileNames() const;

    // Every entry below the folder, by relative path: a file's bytes, a link's target,
    // or the kind of anything else. Two snapshots are equal when nothing changed.
    std::map<juce::String, juce::String> snapshot() const;

private:
    juce::File folder;
};

struct AudioFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
};

// What a written file is, apart from its samples.
struct AudioFileShape
{
    bool floatingPoint;
    unsigned int bitsPerSample;
    double sampleRate;
    int numChannels;
    int numFrames;

    bool operator== (const AudioFileShape& other) const;
};

AudioFileShape shapeOf (const AudioFile& file);
std::ostream& operator<< (std::ostream& out, const AudioFileShape& shape);

enum class FileType
{
    wav,
    aiff
};

void writeAudioFile (const juce::File& file, FileType type, const juce::AudioBuffer<float>& audio, double sampleRate,
                     int bitsPerSample);
AudioFile readAudioFile (const juce::File& file);

// Samples as an integer file holds them (a float file: their bits), one vector per
// channel, written and read without any conversion.
using IntegerSamples = std::vector<std::vector<int>>;

void writeIntegerAudioFile (const juce::File& file, FileType type, const IntegerSamples& samples, double sampleRate,
                            int bitsPerSample);
IntegerSamples readIntegerSamples (const juce::File& file);

// The bytes the framework's WAV writer makes of these samples.
juce::MemoryBlock wavBytesOf (const IntegerSamples& samples, double sampleRate, int bitsPerSample);
