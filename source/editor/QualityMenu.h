#pragma once

#include "EditorMenu.h"
#include "Quality.h"

#include <functional>

// How the editor reads and changes the processor's quality, which is no host parameter.
// The editor knows the processor only as an AudioProcessor, so the processor hands it in.
struct QualityAccess
{
    std::function<Quality()> current;
    std::function<void (Quality)> choose;
};

// The quality as a section of the editor's context menu: one ticked item per quality.
EditorMenuSection qualityMenuSection (QualityAccess access);
