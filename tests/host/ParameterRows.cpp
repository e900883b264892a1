// Prints the parameter table, one row a line, for the checks written in shell: the ID,
// name, range, default, "float" or "int", and the state version that first wrote it,
// separated by tabs.

#include "ParameterTable.h"

#include <iostream>

int main()
{
    for (const auto& row : parameterTable)
        std::cout << row.id << '\t' << row.name << '\t' << row.start << '\t' << row.end << '\t' << row.defaultValue << '\t'
                  << (row.parameterClass == ParameterClass::floatingPoint ? "float" : "int") << '\t' << row.stateVersion
                  << '\n';

    return 0;
}
