// Preloaded into the render tool, it makes every folder behave as one on a file system
// without unnamed files (O_TMPFILE), as FAT or an older network file system: the open
// fails with EOPNOTSUPP, and the tool must fall back to a hidden temporary name. The tool
// asks for unnamed files through open only.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

typedef int (*OpenFunction) (const char*, int, ...);

int open (const char* path, int flags, ...)
{
    const int unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    mode_t mode = 0;

    // The mode is there only when the flags say so, as open itself reads it.
    if (unnamed || (flags & O_CREAT))
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = va_arg (arguments, mode_t);
        va_end (arguments);
    }

    if (unnamed)
    {
        errno = EOPNOTSUPP;
        return -1;
    }

    return ((OpenFunction) dlsym (RTLD_NEXT, "open")) (path, flags, mode);
}

// The same function under its large-file name, which 64-bit systems make one with open.
int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));
