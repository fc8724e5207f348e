// Hard-linked sets: files of the Base tree that are one file under several names, which a copy
// that kept them holds as one file too, and a copy made without them holds as separate files.
#pragma once

#include <cstddef>
#include <cstdint>

// One pair whose Base file has more than one link: both files' identities, and the pair.
struct LinkedPair {
    std::uint64_t baseDevice;
    std::uint64_t baseInode;
    std::uint64_t verifyDevice;
    std::uint64_t verifyInode;
    int pair;
};

// Sets `flag` in flags[pair] for each pair of `linked` whose Base file is one of a set that
// the Verify side holds as more than one file. Sorts `linked` in place; allocates nothing.
void FlagBrokenLinkSets(LinkedPair* linked, std::size_t count, unsigned char* flags,
                        unsigned char flag);
