#include "LoadedModule.h"

#if defined(_WIN32)
#include <windows.h>

LoadedModule::LoadedModule (const std::string& path)
    : handle (reinterpret_cast<void*> (LoadLibraryA (path.c_str())))
{
    if (handle == nullptr)
        error = "LoadLibrary failed for " + path + " (error " + std::to_string (GetLastError()) + ")";
}

LoadedModule::~LoadedModule()
{
    if (handle != nullptr)
        FreeLibrary (reinterpret_cast<HMODULE> (handle));
}

void* LoadedModule::findSymbol (const char* name) const
{
    if (handle == nullptr)
        return nullptr;

    return reinterpret_cast<void*> (GetProcAddress (reinterpret_cast<HMODULE> (handle), name));
}

#else
#include <dlfcn.h>

LoadedModule::LoadedModule (const std::string& path)
    : handle (dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (handle == nullptr)
        error = dlerror();
}

LoadedModule::~LoadedModule()
{
    if (handle != nullptr)
        dlclose (handle);
}

void* LoadedModule::findSymbol (const char* name) const
{
    if (handle == nullptr)
        return nullptr;

    return dlsym (handle, name);
}

#endif
