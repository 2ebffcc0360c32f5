// The keys that sign a network game's year results: the game's server makes a
// pair when it starts or takes over a run and signs every result it sends; the
// peers check each result with the public key of the server that computed it.
// Ed25519 (its prehashed form) through libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kordalt {

using TResultPublicKey = std::array<uint8_t, 32>;
using TResultSignature = std::array<uint8_t, 64>;

class TResultKey {
public:
    // A new random pair.
    TResultKey();
    // The pair a 32-byte seed gives: the same seed, the same keys (for tests).
    explicit TResultKey(std::span<const uint8_t, 32> seed);
    TResultKey(const TResultKey&) = delete;
    TResultKey& operator=(const TResultKey&) = delete;
    ~TResultKey();

    const TResultPublicKey& Public() const { return public_; }
    // The signature over `bytes` and this public key.
    TResultSignature Sign(std::span<const uint8_t> bytes) const;

private:
    TResultPublicKey public_{};
    std::array<uint8_t, 64> secret_{};
};

// Whether `signature` is the one the holder of `key` made over `bytes`.
bool SignedBy(const TResultPublicKey& key, const TResultSignature& signature, std::span<const uint8_t> bytes);

}  // namespace kordalt
