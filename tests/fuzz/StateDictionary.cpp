// Writes the state fuzzer's dictionary: the hand-made tokens, then every parameter's
// attribute from the table, so that mutations reach each row's restore rules quickly
// and a new row needs no token of its own.

#include "ParameterTable.h"

#include <fstream>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " HAND-MADE-DICTIONARY OUTPUT\n";
        return 2;
    }

    std::ifstream handMade (argv[1]);
    std::ofstream dictionary (argv[2]);
    dictionary << handMade.rdbuf();

    for (const auto& row : parameterTable)
        dictionary << '"' << row.id << "=\\\"\"\n";

    if (!handMade || !dictionary)
    {
        std::cerr << argv[0] << ": cannot copy " << argv[1] << " to " << argv[2] << "\n";
        return 1;
    }

    return 0;
}
