#pragma once

#include "TagBlock.h"

#include <string>

inline TagBlock& Put(TagBlock& Block, size_t Offset, const std::string& Bytes)
{
    for (size_t I = 0; I < Bytes.size(); ++I)
        Block.at(Offset + I) = Bytes[I];
    return Block;
}

// A block of zero bytes with the given marker (the real one by default).
inline TagBlock MakeBlock(const std::string& Marker = "TAG")
{
    TagBlock Block{};
    return Put(Block, 0, Marker);
}

inline std::string AsBytes(const TagBlock& Block)
{
    return std::string(Block.data(), Block.size());
}
