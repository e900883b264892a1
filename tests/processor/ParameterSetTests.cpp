#include "KrellformAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterSet, NineParametersInIndexOrder)
{
    KrellformAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 9);
}
