#pragma once

#include <stdexcept>

// A plug-in file that does not load, or a saved state that cannot be used, with the
// message that names it and says what is wrong.
class HostingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
