#include "multiplayer/result_signing.h"

#include <sodium.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace kordalt {
namespace {

// Tells these signatures from any other use of a key.
constexpr std::string_view kContext = "kordalt year result";

void InitSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

// What is signed: the context, the signer's public key and the bytes.
std::vector<uint8_t> Signed(const TResultPublicKey& key, std::span<const uint8_t> bytes) {
    std::vector<uint8_t> m(kContext.begin(), kContext.end());
    m.insert(m.end(), key.begin(), key.end());
    m.insert(m.end(), bytes.begin(), bytes.end());
    return m;
}

}  // namespace

TResultKey::TResultKey() {
    InitSodium();
    crypto_sign_keypair(public_.data(), secret_.data());
}

TResultKey::TResultKey(std::span<const uint8_t, 32> seed) {
    InitSodium();
    crypto_sign_seed_keypair(public_.data(), secret_.data(), seed.data());
}

TResultKey::~TResultKey() { sodium_memzero(secret_.data(), secret_.size()); }

TResultSignature TResultKey::Sign(std::span<const uint8_t> bytes) const {
    const std::vector<uint8_t> m = Signed(public_, bytes);
    TResultSignature signature{};
    crypto_sign_detached(signature.data(), nullptr, m.data(), m.size(), secret_.data());
    return signature;
}

bool SignedBy(const TResultPublicKey& key, const TResultSignature& signature,
              std::span<const uint8_t> bytes) {
    InitSodium();
    const std::vector<uint8_t> m = Signed(key, bytes);
    return crypto_sign_verify_detached(signature.data(), m.data(), m.size(), key.data()) == 0;
}

}  // namespace kordalt
