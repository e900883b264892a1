#pragma once

// The sample formats the written WAV files hold.
enum class OutputFormat
{
    pcm16,
    pcm24,
    float32
};

int bitsPerSample (OutputFormat format);
