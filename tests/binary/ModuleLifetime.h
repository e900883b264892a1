#pragma once

#include "LoadedModule.h"

// Brings the module up and down the way hosts on each platform do.
class ModuleLifetime
{
public:
    explicit ModuleLifetime (const LoadedModule& m)
        : module (m)
    {
#if defined(_WIN32)
        if (auto* initDll = module.findFunction<bool()> ("InitDll"))
            entered = initDll();
#else
        if (auto* moduleEntry = module.findFunction<bool (void*)> ("ModuleEntry"))
            entered = moduleEntry (module.getNativeHandle());
#endif
    }

    ~ModuleLifetime()
    {
#if defined(_WIN32)
        if (auto* exitDll = module.findFunction<bool()> ("ExitDll"))
            exitDll();
#else
        if (auto* moduleExit = module.findFunction<bool()> ("ModuleExit"))
            moduleExit();
#endif
    }

    ModuleLifetime (const ModuleLifetime&) = delete;
    ModuleLifetime& operator= (const ModuleLifetime&) = delete;

    bool entered = false;

private:
    const LoadedModule& module;
};
