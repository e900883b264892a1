#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Collects the outcome of every check of one probe run. The probe must build without
// any test framework (it is also cross-compiled), so this is all there is: named
// cases, equality checks that print both sides, and an exit code for CTest.
class ProbeReport
{
public:
    void beginCase (const std::string& name);

    void expect (bool condition, const std::string& what);

    // The expected value is converted to the actual one's type, so that literals can be
    // written plainly: 2 for a size, "Fx" for a string, kResultOk for a result code.
    template <typename Actual, typename Expected>
    void expectEqual (const Actual& actual, const Expected& expected, const std::string& what)
    {
        const Actual expectedValue (expected);

        if (!(actual == expectedValue))
            fail (what, describe (actual), describe (expectedValue));
    }

    // Exit code for the test driver: 0 when every check passed.
    int finish() const;

private:
    void fail (const std::string& what, const std::string& actual, const std::string& expected);

    template <typename Value>
    static std::string describe (const Value& value)
    {
        std::ostringstream text;
        text << value << " (0x" << std::hex << static_cast<long long> (value) << ")";
        return text.str();
    }

    static std::string describe (const std::string& value);
    static std::string describe (const Bytes& value);

    std::string currentCase;
    int numChecksFailed = 0;
};
