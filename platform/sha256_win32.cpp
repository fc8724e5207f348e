// SHA-256 through CNG (bcrypt.dll), the system's own cryptography.
// <bcrypt.h> takes its types from <windows.h>, which must come first.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "sha256.h"

namespace platform {

namespace {

// Opened once and kept: a provider serves the hashes of every thread.
BCRYPT_ALG_HANDLE Algorithm() {
    static const BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0
                   ? opened
                   : nullptr;
    }();
    return algorithm;
}

}  // namespace

Sha256::Sha256() {
    BCRYPT_HASH_HANDLE hash = nullptr;
    // A null object buffer lets CNG allocate the hash's memory itself.
    if (Algorithm() != nullptr &&
        BCryptCreateHash(Algorithm(), &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        context_ = hash;
    }
}

Sha256::~Sha256() {
    if (context_ != nullptr) BCryptDestroyHash(context_);
}

bool Sha256::Update(const void* bytes, std::size_t count) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    // BCryptHashData takes at most 4 GiB less one byte at a time.
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
    while (count > 0) {
        const std::size_t piece = count < kMostAtOnce ? count : kMostAtOnce;
        if (BCryptHashData(context_, const_cast<unsigned char*>(at), static_cast<ULONG>(piece),
                           0) != 0) {
            return false;
        }
        at += piece;
        count -= piece;
    }
    return true;
}

bool Sha256::Finish(unsigned char (&digest)[kBytes]) {
    return BCryptFinishHash(context_, digest, kBytes, 0) == 0;
}

void ReleaseThreadHashState() {}  // CNG keeps nothing for a thread

}  // namespace platform
