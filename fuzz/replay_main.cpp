// Runs a fuzz target's entry point, built with the ordinary compiler, once on
// each file of the folders given (its seeds), in name order. A seed that fails
// a check aborts the run; a folder without seeds is an error.
//
// <name>_replay FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Only some targets set themselves up before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Seeds(const fs::path& folder) {
    std::vector<fs::path> seeds;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

// The seed in a block of its own size, so that a read past its end is caught.
void Run(const fs::path& seed) {
    std::ifstream in(seed, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    std::fprintf(stderr, "%s (%zu bytes)\n", seed.filename().c_str(), bytes.size());
    LLVMFuzzerTestOneInput(block.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t ran = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        if (!fs::is_directory(argv[i], error)) {
            std::fprintf(stderr, "%s: not a folder of seeds\n", argv[i]);
            return 1;
        }
        for (const fs::path& seed : Seeds(argv[i])) {
            Run(seed);
            ++ran;
        }
    }
    if (ran == 0) {
        std::fprintf(stderr, "no seeds\n");
        return 1;
    }
    std::fprintf(stderr, "%zu seeds ran clean\n", ran);
    return 0;
}
