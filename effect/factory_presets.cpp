// factory_presets.cpp: the preset data. Gains are stored normalised (the
// effect rounds them to 0.1 dB steps), the rest in their units; borders are
// base-2 logarithms of Hz. Every number is the shortest decimal that gives
// back the stored float. Band 5 is the flat line in every preset; with four
// bands "Border4" is unused and holds 22050 Hz.
#include "effect/factory_presets.h"

#include <cstddef>

namespace {

struct Point {
    float x, y;
};

template <std::size_t N>
constexpr BandCurveRecord curve(const Point (&points)[N]) {
    static_assert(N >= 2 && N <= kCurvePoints);
    BandCurveRecord record{};
    for (std::size_t i = 0; i < N; ++i) {
        record.x[i] = points[i].x;
        record.y[i] = points[i].y;
    }
    record.count = static_cast<int32_t>(N);
    return record;
}

constexpr Point kFlat[] = {{0, 0}, {1, 1}};

// Each chunk: {Gain, Solo, BandGain1..5 normalised},
//             {ActBand, Bands, Border1..4, Type, Limiter}, {band curves 1..5}.
constexpr ProgramChunk kFmRadio{
    {0.5f, 0, 0.62916666f, 0.5f, 0.5625f, 0.62916666f, 0.5f},
    {1, 4, 6.0214763f, 9.659806f, 13.262813f, 14.428491f, 1, 1},
    {curve<3>({{0, 0}, {0.1474359f, 0.86538464f}, {1, 1}}),
     curve<3>({{0, 0}, {0.31410256f, 0.67948717f}, {1, 1}}),
     curve<3>({{0, 0}, {0.25641027f, 0.74358976f}, {1, 1}}),
     curve<3>({{0, 0}, {0.19871795f, 0.8076923f}, {1, 1}}), curve(kFlat)}};

constexpr ProgramChunk kElectricBass{
    {0.5f, 0, 0.65833336f, 0.5f, 0.875f, 0.5f, 0.875f},
    {0, 4, 6.1274467f, 9.235923f, 11.955839f, 14.428491f, 1, 1},
    {curve<5>({{0, 0},
               {0.06410257f, 0.50641024f},
               {0.12820514f, 0.6666667f},
               {0.2820513f, 0.7692308f},
               {1, 1}}),
     curve<3>({{0, 0}, {0.09615385f, 0.32051283f}, {1, 1}}),
     curve<3>({{0, 0}, {0.115384616f, 0.35897437f}, {1, 1}}),
     curve<3>({{0, 0}, {0.19871795f, 0.68589747f}, {1, 1}}), curve(kFlat)}};

constexpr ProgramChunk kElectricGuitar{
    {0.5f, 0, 0.7791667f, 0.8916667f, 0.8208334f, 0.7541667f, 0.875f},
    {1, 4, 6.3393884f, 9.765777f, 11.708574f, 14.428491f, 1, 1},
    {curve<3>({{0, 0}, {0.044871796f, 0.28846154f}, {1, 0.61538464f}}),
     curve<5>({{0, 0},
               {0.057692308f, 0.50641024f},
               {0.12820514f, 0.6666667f},
               {0.2820513f, 0.7692308f},
               {1, 1}}),
     curve<3>({{0, 0}, {0.044871796f, 0.25f}, {1, 0.61538464f}}),
     curve<3>({{0, 0}, {0.051282052f, 0.2628205f}, {1, 0.6282051f}}), curve(kFlat)}};

constexpr ProgramChunk kAcousticGuitar{
    {0.22916667f, 0, 0.5f, 0.5f, 0.8208334f, 0.79583335f, 0.875f},
    {2, 4, 6.3393884f, 8.388157f, 11.849869f, 14.428491f, 1, 0},
    {curve<6>({{0, 0},
               {0.051282052f, 0.32692307f},
               {0.083333336f, 0.48076925f},
               {0.16666667f, 0.64102566f},
               {0.30769232f, 0.74358976f},
               {1, 1}}),
     curve<4>({{0, 0}, {0.14102565f, 0.39102563f}, {0.37179488f, 0.66025645f}, {1, 1}}),
     curve<5>({{0, 0},
               {0.032051284f, 0.20512821f},
               {0.09615385f, 0.3653846f},
               {0.22435898f, 0.51282054f},
               {1, 1}}),
     curve<3>({{0, 0}, {0.01923077f, 0.1474359f}, {1, 1}}), curve(kFlat)}};

constexpr const ProgramChunk* kPresets[kFactoryPresetCount] = {&kFmRadio, &kElectricBass,
                                                               &kElectricGuitar, &kAcousticGuitar};
constexpr const char* kNames[kFactoryPresetCount] = {"FM Radio", "Electric Bass", "Electric Guitar",
                                                     "Acoustic Guitar"};

}  // namespace

const ProgramChunk* factoryPreset(int number) {
    if (number < 1 || number > kFactoryPresetCount) return nullptr;
    return kPresets[number - 1];
}

const char* factoryPresetName(int number) {
    if (number < 1 || number > kFactoryPresetCount) return nullptr;
    return kNames[number - 1];
}
