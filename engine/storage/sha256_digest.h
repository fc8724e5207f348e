// A SHA-256 digest, the unit of a checksum list.
#pragma once

#include <cstring>

struct Sha256Digest {
    static constexpr int kBytes = 32;
    unsigned char bytes[kBytes];

    bool operator==(const Sha256Digest& other) const {
        return std::memcmp(bytes, other.bytes, kBytes) == 0;
    }
};
