// Reading pictures of many small frames and decoding every frame: the time per
// frame stays flat as the frame count grows (the complexity fit says O(N)).
#include <benchmark/benchmark.h>

#include "controls/ani_cursor.h"
#include "controls/gif_image.h"
#include "controls/gif_test_support.h"
#include "controls/icon_test_support.h"

namespace kordalt {
namespace {

constexpr int kMostFrames = static_cast<int>(kMaxPicturePixels / kFramePixels);

void GifOfOnePixelFrames(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    test::GifWriter writer(1, 1, {0x000000, 0xFFFFFF});
    for (int i = 0; i < frames; ++i)
        writer.Image(0, 0, 1, 1, test::PackCodes(2, {{4, 3}, {i % 2, 3}, {5, 3}}));
    const QByteArray file = writer.Trailer().Array();
    for (auto _ : state) {
        TGIFImage gif;
        gif.LoadFromBytes(file);
        for (int i = 0; i < gif.Count(); ++i)
            benchmark::DoNotOptimize(gif.Frames(i).GetFrameBitmap().Image.bits());
    }
    state.SetComplexityN(frames);
}
BENCHMARK(GifOfOnePixelFrames)->RangeMultiplier(2)->Range(1024, kMostFrames)->Complexity(benchmark::oN);

// A cursor whose every frame names its own icon, so every icon read looks for its frames.
test::Bytes CursorFile(uint32_t frames) {
    test::IconSpec spec;
    spec.width = spec.height = 1;
    const test::Bytes icon = test::MakeIcon(spec);
    test::Bytes chunks = test::Anih(frames, frames, 1);
    test::Append(chunks, test::FramList(std::vector<test::Bytes>(frames, icon)));
    return test::Riff(chunks);
}

void CursorOfOnePixelIcons(benchmark::State& state) {
    const test::Bytes file = CursorFile(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        TAnimatedCursorImage cursor;
        cursor.LoadFromStream(file);
        benchmark::DoNotOptimize(cursor.FrameCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CursorOfOnePixelIcons)->RangeMultiplier(2)->Range(1024, kMostFrames)->Complexity(benchmark::oN);

void GifFromCursorOfOnePixelIcons(benchmark::State& state) {
    TAnimatedCursorImage cursor;
    cursor.LoadFromStream(CursorFile(static_cast<uint32_t>(state.range(0))));
    for (auto _ : state) {
        TGIFImage gif;
        gif.Assign(cursor);
        benchmark::DoNotOptimize(gif.ScreenWidth());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(GifFromCursorOfOnePixelIcons)
    ->RangeMultiplier(2)
    ->Range(1024, kMostFrames)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace kordalt
