// SHA-256 through CNG (bcrypt.dll), the system's own cryptography.
#include "sha256.h"
#include "win32_api.h"

namespace {

// Opened once and kept: a provider serves the hashes of every thread.
void* Algorithm() {
    static void* const algorithm = [] {
        void* opened = nullptr;
        return win32::BCryptOpenAlgorithmProvider(&opened, L"SHA256", nullptr, 0) == 0 ? opened
                                                                                       : nullptr;
    }();
    return algorithm;
}

}  // namespace

Sha256::Sha256() {
    void* hash = nullptr;
    // A null object buffer lets CNG allocate the hash's memory itself.
    if (Algorithm() != nullptr &&
        win32::BCryptCreateHash(Algorithm(), &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        context_ = hash;
    }
}

Sha256::~Sha256() {
    if (context_ != nullptr) win32::BCryptDestroyHash(context_);
}

bool Sha256::Update(const void* bytes, std::size_t count) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    // BCryptHashData takes at most 4 GiB less one byte at a time.
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
    while (count > 0) {
        const std::size_t piece = count < kMostAtOnce ? count : kMostAtOnce;
        if (win32::BCryptHashData(context_, const_cast<unsigned char*>(at),
                                  static_cast<win32::Dword>(piece), 0) != 0) {
            return false;
        }
        at += piece;
        count -= piece;
    }
    return true;
}

bool Sha256::Finish(unsigned char (&digest)[kBytes]) {
    return win32::BCryptFinishHash(context_, digest, kBytes, 0) == 0;
}
