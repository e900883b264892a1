#pragma once

#include <string>

// A plug-in binary opened with nothing but the operating system's loader, the way a
// host opens it before it knows anything about the plug-in.
class LoadedModule
{
public:
    explicit LoadedModule (const std::string& path);
    ~LoadedModule();

    LoadedModule (const LoadedModule&) = delete;
    LoadedModule& operator= (const LoadedModule&) = delete;

    bool isOpen() const noexcept
    {
        return handle != nullptr;
    }
    const std::string& getError() const noexcept
    {
        return error;
    }

    // What the module's own entry code expects to be handed, e.g. by ModuleEntry.
    void* getNativeHandle() const noexcept
    {
        return handle;
    }

    template <typename Function>
    Function* findFunction (const char* name) const
    {
        return reinterpret_cast<Function*> (findSymbol (name));
    }

private:
    void* findSymbol (const char* name) const;

    void* handle = nullptr;
    std::string error;
};
