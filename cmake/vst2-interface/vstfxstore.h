#pragma once

struct fxBank
{
    int chunkMagic;
    int byteSize;
    int fxMagic;
    int version;
    int fxID;
    int fxVersion;
    int numPrograms;
    int currentProgram;
    char future[124];

    union
    {
        struct
        {
            int size;
            char chunk[1];
        } data;
    } content;
};
