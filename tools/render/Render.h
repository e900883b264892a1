#pragma once

#include "ChannelPairs.h"
#include "OutputFile.h"
#include "RenderProgress.h"
#include "SignalSource.h"
#include "Spectrum.h"

// What goes into the plug-in and what comes out, for a run that plots them.
struct RenderSpectra
{
    explicit RenderSpectra (double sampleRate)
        : input (sampleRate), output (sampleRate)
    {
    }

    Spectrum input, output;
};

// Runs the whole source through the prepared instances in blocks of blockSize frames (the
// last one shorter), as a DAW's offline render does, and writes every block out. The
// instances' reported latency is taken back out, as a DAW compensates for it: their first
// frames are dropped and as many frames of silence follow the source, so that the output
// has the source's length and every sound where the source had it.
void render (ChannelPairs& instances, SignalSource& source, OutputFile& output, int blockSize, RenderProgress& progress,
             RenderSpectra* spectra = nullptr);
