#pragma once

#include <stdexcept>
#include <string>

// A failure the user can fix, with the message that names what was wrong and the
// process exit code it ends the run with.
class RenderError : public std::runtime_error
{
public:
    enum class Kind
    {
        badCommandLine,
        failed
    };

    RenderError (Kind kindOfError, const std::string& message)
        : std::runtime_error (message), kind (kindOfError)
    {
    }

    int exitCode() const noexcept
    {
        return kind == Kind::badCommandLine ? 2 : 1;
    }

private:
    Kind kind;
};

inline RenderError badCommandLine (const std::string& message)
{
    return { RenderError::Kind::badCommandLine, message };
}

inline RenderError renderFailed (const std::string& message)
{
    return { RenderError::Kind::failed, message };
}
