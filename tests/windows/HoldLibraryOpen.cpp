#include <windows.h>

#include <iostream>

// Keeps a plug-in library loaded, as a running host does, until a release file appears:
//   HoldLibraryOpen LIBRARY READY-FILE RELEASE-FILE
// READY-FILE is written once the library is loaded.
int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " LIBRARY READY-FILE RELEASE-FILE" << std::endl;
        return 2;
    }

    auto library = LoadLibraryA (argv[1]);

    if (library == nullptr)
    {
        std::cerr << "cannot load " << argv[1] << " (error " << GetLastError() << ")" << std::endl;
        return 1;
    }

    CloseHandle (CreateFileA (argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));

    // A minute at most, so that a failed check never leaves it behind.
    for (int tick = 0; tick < 600 && GetFileAttributesA (argv[3]) == INVALID_FILE_ATTRIBUTES; ++tick)
        Sleep (100);

    FreeLibrary (library);
    return 0;
}
