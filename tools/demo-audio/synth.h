#pragma once
// The demo's music, synthesized: a short song at 120 bpm in A minor, drawn
// sample by sample from a fixed seed, so every build writes the same files.
//
// Sections (bars of 2 s): a quiet intro (pad, soft plucks, then hats), a loud
// full band, a quiet breakdown, the full band again with a snare fill, and a
// fading outro. A compressor has real work here: loud and quiet passages
// about 15 dB apart, sharp kick and snare transients over sustained pad and
// bass.

#include <cstdint>
#include <vector>

namespace demoaudio {

// One instrument group of the song, each a stereo pair of sample lanes.
enum class Part { Drums, Bass, Plucks, Pad };

struct StereoTrack {
    std::vector<double> left;
    std::vector<double> right;
};

// Renders one part of the song at rate for seconds (the song is 24 s long;
// shorter renders stop early, longer ones end in silence).
StereoTrack renderPart(Part part, double rate, double seconds);

// Sum of tracks, element by element (all of the same length).
StereoTrack mix(const std::vector<const StereoTrack*>& tracks);

// Scales the track so that its highest absolute sample is peak.
void normalise(StereoTrack& track, double peak);

}  // namespace demoaudio
