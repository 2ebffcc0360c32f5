#include "multiplayer/result_signing.h"

#include <sodium.h>

#include <stdexcept>
#include <string_view>

namespace kordalt {
namespace {

// Tells these signatures from any other use of a key.
constexpr std::string_view kContext = "kordalt year result";

void InitSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

// What is signed: the context, the signer's public key and the bytes, hashed
// once (Ed25519ph), so that a large result is read once.
crypto_sign_state HashedForSigning(const TResultPublicKey& key, std::span<const uint8_t> bytes) {
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(kContext.data()), kContext.size());
    crypto_sign_update(&state, key.data(), key.size());
    crypto_sign_update(&state, bytes.data(), bytes.size());
    return state;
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
    crypto_sign_state state = HashedForSigning(public_, bytes);
    TResultSignature signature{};
    crypto_sign_final_create(&state, signature.data(), nullptr, secret_.data());
    return signature;
}

bool SignedBy(const TResultPublicKey& key, const TResultSignature& signature,
              std::span<const uint8_t> bytes) {
    InitSodium();
    crypto_sign_state state = HashedForSigning(key, bytes);
    return crypto_sign_final_verify(&state, signature.data(), key.data()) == 0;
}

}  // namespace kordalt
