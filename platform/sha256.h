// SHA-256 of a stream of bytes, from the system's own library: libcrypto's EVP interface on
// Linux (it uses the processor's SHA instructions where it has them), CNG on Windows.
#pragma once

#include <cstddef>

namespace platform {

class Sha256 {
  public:
    static constexpr std::size_t kBytes = 32;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False when the library could not start a digest (no memory, no algorithm).
    bool Ready() const { return context_ != nullptr; }
    // False when the library failed; the digest is then of no use.
    bool Update(const void* bytes, std::size_t count);
    bool Finish(unsigned char (&digest)[kBytes]);

  private:
    void* context_ = nullptr;
};

// Frees what the library keeps for the calling thread. A thread that hashed calls it before
// it tells the others it has ended: the process may end as soon as they know, before the
// thread's own end would free it.
void ReleaseThreadHashState();

}  // namespace platform
