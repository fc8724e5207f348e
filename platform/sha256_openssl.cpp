// SHA-256 through libcrypto's EVP interface.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "sha256.h"

namespace platform {

namespace {

// Fetched once: an implicit fetch on every EVP_DigestInit_ex takes a lock that the run's
// threads would contend for, once per file.
const EVP_MD* Algorithm() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

}  // namespace

Sha256::Sha256() {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) return;
    if (Algorithm() == nullptr || EVP_DigestInit_ex(context, Algorithm(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return;
    }
    context_ = context;
}

Sha256::~Sha256() { EVP_MD_CTX_free(Context(context_)); }

bool Sha256::Update(const void* bytes, std::size_t count) {
    return EVP_DigestUpdate(Context(context_), bytes, count) == 1;
}

bool Sha256::Finish(unsigned char (&digest)[kBytes]) {
    unsigned int length = 0;
    return EVP_DigestFinal_ex(Context(context_), digest, &length) == 1 && length == kBytes;
}

void ReleaseThreadHashState() { OPENSSL_thread_stop(); }

}  // namespace platform
