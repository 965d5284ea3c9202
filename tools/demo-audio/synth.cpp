/*
 * Renders a fixed twelve-bar plan into stereo lanes of doubles. renderPart() allocates silence,
 * wraps it in a Target and hands it to one part's function, which walks the bars, asks the plan
 * for section, level and chord, and adds its notes on top of what is there. Notes may overlap and
 * may run past the end, where their samples are dropped. Noise comes from generators with fixed
 * seeds, so the order of the notes is part of the result. mix() and normalise() then work on
 * finished tracks.
 */
#include "tools/demo-audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Contents: random numbers and helpers, the plan, drums, bass, plucks, pad, mixing.

namespace demoaudio {
namespace {

// ---- random numbers and helpers -----------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;  // 120 bpm
constexpr double kBar = 4 * kBeat;
// Twelve bars of 2 s make the 24 s song; sectionOf() divides exactly these bars.
constexpr int kBars = 12;

// xorshift: the same noise on every platform (std distributions are not).
class CNoise {
public:
    // A zero state would stay zero through every shift and xor, so a zero seed becomes 1.
    explicit CNoise(std::uint64_t seed) : state_(seed ? seed : 1) {}
    double next() {  // -1 .. 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The top 53 bits fit a double exactly; divided by 2^52 they span 0 up to just under 2, so
        // the result includes -1 but never reaches 1.
        return double(state_ >> 11) / double(1ull << 52) - 1.0;
    }

private:
    std::uint64_t state_;
};

// Equal temperament from note 69 at 440 Hz: note 45 is two octaves lower, 110 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// ---- the plan -----------------------------------------------------------------------------------
enum class Section { Intro, Full, Breakdown, Outro };

// Bars count from 0: 0-1 intro, 2-4 full, 5 breakdown, 6-8 full, 9 onwards outro. The fade in
// sectionLevel() and the fill in drums() use bar numbers that must move with these limits.
Section sectionOf(int bar) {
    if (bar < 2) return Section::Intro;
    if (bar < 5) return Section::Full;
    if (bar < 6) return Section::Breakdown;
    if (bar < 9) return Section::Full;
    return Section::Outro;
}

// Loudness of the band per section; the outro fades bar by bar.
double sectionLevel(int bar) {
    switch (sectionOf(bar)) {
        case Section::Intro: return 0.22;
        case Section::Full: return 1.0;
        case Section::Breakdown: return 0.25;
        // Bars 9, 10 and 11 get 0.6, 0.3 and 0.15.
        case Section::Outro: return 0.6 * std::pow(0.5, bar - 9);
    }
    return 0.0;
}

// Am, F, C, G: root (MIDI) and the chord's three tones.
struct Chord {
    int root;
    int tones[3];
};
const Chord kChords[4] = {
    {45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};
const Chord& chordOf(int bar) { return kChords[bar % 4]; }

// Refers to the track rather than owning it, so the track must outlive it.
struct Target {
    StereoTrack& track;
    double rate;
    std::size_t size() const { return track.left.size(); }
    // Adds v at sample index i, placed by pan (-1 left .. 1 right, equal power).
    void add(std::size_t i, double v, double pan) {
        // Lets a render shorter than the song, or a note tail past the end, simply fall away.
        if (i >= size()) return;
        // Maps -1 .. 1 to 0 .. 90 degrees: the centre gives each side about 0.707, so the summed
        // power stays the same at any position.
        const double angle = (pan + 1.0) * 0.25 * kPi;
        track.left[i] += v * std::cos(angle);
        track.right[i] += v * std::sin(angle);
    }
    // Note starts are rounded from absolute time, so the error never adds up: 0.125 s at 44.1 kHz
    // is 5512.5 samples and becomes 5513.
    std::size_t index(double seconds) const { return std::size_t(std::llround(seconds * rate)); }
};

// ---- drums --------------------------------------------------------------------------------------
void kick(Target& out, double start, double velocity, CNoise& noise) {
    const std::size_t first = out.index(start);
    const std::size_t length = out.index(0.45);
    double phase = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = double(n) / out.rate;
        const double f = 48.0 + 110.0 * std::exp(-t / 0.035);
        // The pitch falls from 158 towards 48 Hz, so the phase is summed step by step; sin(2 pi f
        // t) with a changing f would bend the sweep.
        phase += 2.0 * kPi * f / out.rate;
        const double body = std::sin(phase) * std::exp(-t / 0.16);
        const double click = noise.next() * std::exp(-t / 0.0015) * 0.5;
        out.add(first + n, velocity * (body + click), 0.0);
    }
}

void snare(Target& out, double start, double velocity, CNoise& noise) {
    const std::size_t first = out.index(start);
    const std::size_t length = out.index(0.3);
    double last = 0.0, phase = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = double(n) / out.rate;
        phase += 2.0 * kPi * 185.0 / out.rate;
        const double white = noise.next();
        const double bright = white - last;  // first difference: the rattle's top end
        last = white;
        const double tone = std::sin(phase) * std::exp(-t / 0.04) * 0.6;
        const double rattle = bright * 0.55 * std::exp(-t / 0.09);
        out.add(first + n, velocity * (tone + rattle), -0.1);
    }
}

void hat(Target& out, double start, double velocity, bool open, CNoise& noise) {
    const std::size_t first = out.index(start);
    const double decay = open ? 0.22 : 0.028;
    // After six decay times the envelope is down to about 0.25 %, so the cut is not heard: 1.32 s
    // for an open hat, 0.168 s for a closed one.
    const std::size_t length = out.index(decay * 6.0);
    double a = 0.0, b = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        const double t = double(n) / out.rate;
        const double white = noise.next();
        const double d1 = white - a;  // second difference: only the highs are left
        a = white;
        const double d2 = d1 - b;
        b = d1;
        out.add(first + n, velocity * 0.22 * d2 * std::exp(-t / decay), 0.45);
    }
}

void drums(Target& out) {
    // One generator serves all drum hits, and each hit draws one value per sample of its length.
    // Adding, removing or reordering a hit changes the noise of those after it.
    CNoise noise(0xD2u);
    for (int bar = 0; bar < kBars; ++bar) {
        const double t0 = bar * kBar;
        const double level = sectionLevel(bar);
        const Section section = sectionOf(bar);
        const bool band = section == Section::Full || section == Section::Outro;
        for (int step = 0; step < 16; ++step) {
            const double t = t0 + step * kBeat / 4.0;
            const double accent = (step % 4 == 0) ? 1.0 : 0.7;
            if (band) {
                if (step == 0 || step == 8 || step == 10) kick(out, t, 0.95 * level, noise);
                if (step == 4 || step == 12) snare(out, t, 0.9 * level, noise);
                const bool fill = bar == 8 && step >= 12;  // a snare fill into the outro
                // Step 12 already has its regular snare; steps 13, 14 and 15 rise through 0.55,
                // 0.65 and 0.75.
                if (fill && step != 12) snare(out, t, (0.45 + 0.1 * (step - 12)) * level, noise);
            }
            const bool hats = bar >= 1;
            if (hats && step % 2 == 0) {
                const bool open = band && step == 14;
                // The floor of 0.3 keeps the hats audible where the section level is lower, as in
                // the intro at 0.22.
                hat(out, t, accent * std::max(level, 0.3), open, noise);
            }
            if (section == Section::Breakdown && step % 8 == 0) kick(out, t, 0.3, noise);
        }
    }
}

// ---- bass ---------------------------------------------------------------------------------------
void bassNote(Target& out, double start, double length, double hz, double velocity) {
    const std::size_t first = out.index(start);
    // Leaves 30 ms after the note's length for the release ramp below.
    const std::size_t count = out.index(length + 0.03);
    double phase = 0.0, low1 = 0.0, low2 = 0.0;
    for (std::size_t n = 0; n < count; ++n) {
        const double t = double(n) / out.rate;
        // The phase counts cycles, not radians, and is wrapped to 0 .. 1 so that the saw follows
        // from it directly.
        phase += hz / out.rate;
        phase -= std::floor(phase);
        const double saw = 2.0 * phase - 1.0;
        // A low-pass that closes after the attack: the note's pluck.
        const double cutoff = 250.0 + 1400.0 * std::exp(-t / 0.06);
        // Coefficient of a one-pole low-pass for this sample's cutoff, which falls from 1650
        // towards 250 Hz; two such stages in a row steepen the slope.
        const double k = 1.0 - std::exp(-2.0 * kPi * cutoff / out.rate);
        low1 += k * (saw - low1);
        low2 += k * (low1 - low2);
        const double attack = std::min(1.0, t / 0.004);
        const double release = t > length ? std::max(0.0, 1.0 - (t - length) / 0.03) : 1.0;
        const double envelope = attack * release * (0.65 + 0.35 * std::exp(-t / 0.1));
        out.add(first + n, velocity * low2 * envelope, 0.0);
    }
}

void bass(Target& out) {
    for (int bar = 2; bar < kBars; ++bar) {
        // The breakdown's 0.25 becomes 0.35, so the bass carries a little more of the quiet bar.
        const double level = sectionLevel(bar) * (sectionOf(bar) == Section::Breakdown ? 1.4 : 1.0);
        const double root = noteHz(chordOf(bar).root);
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double t = bar * kBar + eighth * kBeat / 2.0;
            const double hz = (eighth == 6) ? root * 1.5 : root;  // the fifth before the next bar
            // Each note sounds 0.2 s of its 0.25 s slot; with the 30 ms release it ends before the
            // next begins.
            bassNote(out, t, kBeat / 2.0 * 0.8, hz, 0.7 * level);
        }
    }
}

// ---- plucks -------------------------------------------------------------------------------------
// A plucked string: a noise burst circulating in a delay line of one period,
// averaged on each pass (the string's loss). The period is rounded to whole
// samples; at these pitches that is within a few cents.
void pluck(Target& out, double start, double hz, double velocity, double pan, CNoise& noise) {
    // At 44.1 kHz, 220 Hz gives 200.45, so 200 samples. The pitch must stay well below the sample
    // rate, since an empty line would break the modulo below.
    std::vector<double> line(std::size_t(std::lround(out.rate / hz)));
    double smooth = 0.0;
    for (double& v : line) {  // a slightly dark excitation
        smooth += 0.5 * (noise.next() - smooth);
        v = smooth;
    }
    const std::size_t first = out.index(start);
    const std::size_t count = out.index(1.6);
    const std::size_t fade = out.index(0.05);
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t next = (pos + 1) % line.size();
        const double current = line[pos];
        // Just under one half, so a pass loses 0.3 % even at the lowest frequencies, which plain
        // averaging would leave ringing.
        line[pos] = 0.4985 * (current + line[next]);
        pos = next;
        // Written as n + fade > count because the values are unsigned and count - fade could wrap.
        // The last 50 ms fall linearly towards zero, which avoids a click at the cut.
        const double fadeOut = n + fade > count ? double(count - n) / double(fade) : 1.0;
        out.add(first + n, velocity * current * fadeOut, pan);
    }
}

void plucks(Target& out) {
    CNoise noise(0x9171u);
    // An arpeggio on sixteenths: chord tones up and down, an octave on top.
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 0, 2};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chordOf(bar);
        const double level = sectionLevel(bar);
        for (int step = 0; step < 16; ++step) {
            // Only eighths in the intro; a skipped step draws no noise.
            if (sectionOf(bar) == Section::Intro && step % 2) continue;
            const int which = pattern[step % 8];
            // Index 3 is not in the chord: it means the first tone an octave up, for A minor 57 +
            // 12 = 69.
            const int midi = which == 3 ? chord.tones[0] + 12 : chord.tones[which];
            const double t = bar * kBar + step * kBeat / 4.0;
            const double pan = (step % 2) ? 0.5 : -0.5;
            const double accent = (step % 4 == 0) ? 1.0 : 0.75;
            pluck(out, t, noteHz(midi), 0.5 * accent * std::max(level, 0.35), pan, noise);
        }
    }
}

// ---- pad ----------------------------------------------------------------------------------------
void pad(Target& out) {
    // Per chord tone and side a pair of detuned saws, low-passed twice, with
    // slow attack and release per bar.
    const double detune[2][2] = {{0.996, 1.003}, {0.998, 1.005}};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chordOf(bar);
        // Halves the distance to full level, so the pad stays present in quiet sections: the
        // intro's 0.22 becomes 0.61.
        const double level = 0.5 + 0.5 * sectionLevel(bar);
        const std::size_t first = out.index(bar * kBar);
        // Half a second longer than the bar, so the release overlaps the next chord's 0.35 s
        // attack.
        const std::size_t count = out.index(kBar + 0.5);
        for (int tone = 0; tone < 3; ++tone) {
            const double hz = noteHz(chord.tones[tone]);
            for (int side = 0; side < 2; ++side) {
                // Different starting phases keep the saws of the tones and sides from lining up at
                // the start of each bar.
                double phases[2] = {0.1 * tone, 0.37 * side};
                double low1 = 0.0, low2 = 0.0;
                const double k = 1.0 - std::exp(-2.0 * kPi * 900.0 / out.rate);
                for (std::size_t n = 0; n < count; ++n) {
                    const double t = double(n) / out.rate;
                    double saw = 0.0;
                    for (int v = 0; v < 2; ++v) {
                        phases[v] += hz * detune[side][v] / out.rate;
                        phases[v] -= std::floor(phases[v]);
                        saw += 2.0 * phases[v] - 1.0;
                    }
                    low1 += k * (saw - low1);
                    low2 += k * (low1 - low2);
                    const double attack = std::min(1.0, t / 0.35);
                    const double release = t > kBar ? std::max(0.0, 1.0 - (t - kBar) / 0.5) : 1.0;
                    const double v = 0.05 * level * attack * release * low2;
                    const std::size_t i = first + n;
                    // The index only grows, so the rest of this voice is past the end too.
                    if (i >= out.size()) break;
                    (side == 0 ? out.track.left : out.track.right)[i] += v;
                }
            }
        }
    }
}

}  // namespace

// ---- mixing -------------------------------------------------------------------------------------

StereoTrack renderPart(Part part, double rate, double seconds) {
    StereoTrack track;
    const std::size_t frames = std::size_t(std::llround(rate * seconds));
    track.left.assign(frames, 0.0);
    track.right.assign(frames, 0.0);
    Target out{track, rate};
    switch (part) {
        case Part::Drums: drums(out); break;
        case Part::Bass: bass(out); break;
        case Part::Plucks: plucks(out); break;
        case Part::Pad: pad(out); break;
    }
    return track;
}

StereoTrack mix(const std::vector<const StereoTrack*>& tracks) {
    StereoTrack sum;
    // With no tracks there is no first one to take the length from; the result is empty.
    if (tracks.empty()) return sum;
    sum.left.assign(tracks[0]->left.size(), 0.0);
    sum.right.assign(tracks[0]->right.size(), 0.0);
    for (const StereoTrack* t : tracks)
        for (std::size_t i = 0; i < sum.left.size(); ++i) {
            sum.left[i] += t->left[i];
            sum.right[i] += t->right[i];
        }
    return sum;
}

void normalise(StereoTrack& track, double peak) {
    double highest = 0.0;
    for (double v : track.left) highest = std::max(highest, std::fabs(v));
    for (double v : track.right) highest = std::max(highest, std::fabs(v));
    // Silence stays as it is; the division below needs a peak above zero.
    if (highest <= 0.0) return;
    // One gain for both sides keeps the stereo balance: a highest sample of 1.782 and a peak of
    // 0.891 halve everything.
    const double gain = peak / highest;
    for (double& v : track.left) v *= gain;
    for (double& v : track.right) v *= gain;
}

}  // namespace demoaudio
