#include "ProbeReport.h"

#include <cctype>
#include <iomanip>
#include <iostream>

void ProbeReport::beginCase (const std::string& name)
{
    currentCase = name;
    std::cout << "[ case ] " << name << std::endl;
}

void ProbeReport::expect (bool condition, const std::string& what)
{
    if (!condition)
        fail (what, "false", "true");
}

int ProbeReport::finish() const
{
    if (numChecksFailed == 0)
    {
        std::cout << "All checks passed" << std::endl;
        return 0;
    }

    std::cout << numChecksFailed << " check(s) failed" << std::endl;
    return 1;
}

void ProbeReport::fail (const std::string& what, const std::string& actual, const std::string& expected)
{
    ++numChecksFailed;
    std::cout << "FAILED in '" << currentCase << "': " << what << "\n"
              << "    actual:   " << actual << "\n"
              << "    expected: " << expected << std::endl;
}

std::string ProbeReport::describe (const std::string& value)
{
    return "\"" + value + "\"";
}

// Hex with the printable characters beside it, so that a wrong byte in a state block
// or a class ID is easy to find.
std::string ProbeReport::describe (const Bytes& value)
{
    std::ostringstream text;
    text << value.size() << " bytes";

    for (size_t row = 0; row < value.size(); row += 16)
    {
        text << "\n      ";
        std::string printable;

        for (size_t i = row; i < row + 16 && i < value.size(); ++i)
        {
            text << std::hex << std::setw (2) << std::setfill ('0') << static_cast<int> (value[i]) << ' ';
            printable += std::isprint (value[i]) != 0 ? static_cast<char> (value[i]) : '.';
        }

        text << std::string (3 * (16 - printable.size()), ' ') << printable;
    }

    return text.str();
}
