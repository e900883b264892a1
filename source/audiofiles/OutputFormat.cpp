/*
 * Maps each output format to its sample width in bits, 32 for float32.
 */
#include "OutputFormat.h"

int bitsPerSample (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::pcm16:
            return 16;
        case OutputFormat::pcm24:
            return 24;
        case OutputFormat::float32:
            break;
    }

    return 32;
}
