// Preloaded into the render tool, it makes every folder behave as one on a file system
// without unnamed files (O_TMPFILE), as FAT or an older network file system: the open
// fails with EOPNOTSUPP, and the tool must fall back to a hidden temporary name.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

typedef int (*OpenFunction) (const char*, int, ...);
typedef int (*OpenAtFunction) (int, const char*, int, ...);

static int refusesUnnamed (int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return 0;

    errno = EOPNOTSUPP;
    return 1;
}

static mode_t modeArgument (int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg (arguments, mode_t) : 0;
}

#define OPEN_WRAPPER(name)                                                    \
    int name (const char* path, int flags, ...)                               \
    {                                                                         \
        va_list arguments;                                                    \
        va_start (arguments, flags);                                          \
        const mode_t mode = modeArgument (flags, arguments);                  \
        va_end (arguments);                                                   \
        if (refusesUnnamed (flags))                                           \
            return -1;                                                        \
        return ((OpenFunction) dlsym (RTLD_NEXT, #name)) (path, flags, mode); \
    }

#define OPENAT_WRAPPER(name)                                                            \
    int name (int folder, const char* path, int flags, ...)                             \
    {                                                                                   \
        va_list arguments;                                                              \
        va_start (arguments, flags);                                                    \
        const mode_t mode = modeArgument (flags, arguments);                            \
        va_end (arguments);                                                             \
        if (refusesUnnamed (flags))                                                     \
            return -1;                                                                  \
        return ((OpenAtFunction) dlsym (RTLD_NEXT, #name)) (folder, path, flags, mode); \
    }

OPEN_WRAPPER (open)
OPEN_WRAPPER (open64)
OPENAT_WRAPPER (openat)
OPENAT_WRAPPER (openat64)
