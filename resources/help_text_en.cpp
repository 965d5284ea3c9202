// help_text_en.cpp: the English help text.
#include "resources/help_text.h"

namespace help_text {
namespace {

// Paragraphs wrap in a column of 600 - 2 * 22 = 556 pixels, item descriptions in one of 438, and
// terms in one of 112, so a term should stay short enough not to need more lines than its
// description. Line breaks in the source have no effect on the page; only spaces inside the
// literals allow a wrap. An item whose description wraps to three lines takes 3 * 16 + 3 = 51
// rows. The total, with the header and the footer reserve, has to stay within 2167 rows. Only the
// first Title and the first Footer are shown.
constexpr Block kEnglish[] = {
    {Kind::Title, nullptr, "Compressor Demo"},
    {Kind::Subtitle, nullptr, "A five-band dynamics compressor you play with while it plays"},
    {Kind::Paragraph, nullptr,
     "This program loops a WAV file through a five-band compressor in real time and plays the "
     "result on your sound output. Everything you change with the mouse is heard within about "
     "a third of a second. At start-up it loads \"Audio/Compressor/Full Mix.wav\"; the sound "
     "begins about five seconds after the windows appear. Click a flag at the top right to read "
     "this text in German."},

    {Kind::Heading, nullptr, "The toolbar"},
    {Kind::Item, "Open (folder)",
     "Chooses another WAV file, starting in the folder Audio/Larkspur. The file plays at once. "
     "Accepted are PCM files, mono or stereo, 8 to 24 bit, 44.1 or 48 kHz; anything else is "
     "refused with a message, and playback stays off."},
    {Kind::Item, "Stop (square)", "Ends playback. The key stays down while the player is stopped."},
    {Kind::Item, "Play (triangle)",
     "Starts the file again from its beginning. The key stays down, lit green, while the file "
     "plays. Play while playing, or Stop while stopped, changes nothing."},
    {Kind::Item, "Info (i)",
     "Opens this window again after you closed it, or brings it to the front."},
    {Kind::Item, "BYPASS",
     "Plays the untouched signal instead of the compressed one; its lamp lights amber. The dry "
     "signal is delayed by exactly the compressor's latency, so switching back and forth "
     "compares the two without a jump in time. Click again to hear the compressor."},
    {Kind::Item, "PRESET",
     "Opens a menu of four factory settings (see below). The one you choose replaces the "
     "current setting at once; the panel follows."},

    {Kind::Heading, nullptr, "The keys"},
    {Kind::Paragraph, nullptr,
     "The keys act on the main window \"Compressor Demo\"; click it first if this window has "
     "the focus."},
    {Kind::Item, "Return", "Play, when stopped."},
    {Kind::Item, "Space", "Stop when playing, play when stopped."},
    {Kind::Item, "Keypad 0", "Stop, when playing."},

    {Kind::Heading, nullptr, "The signal path"},
    {Kind::Paragraph, nullptr,
     "The signal is split into one to five frequency bands by steep crossovers that keep the "
     "phase intact, so the bands add up to the input again. Each band has a gain of up to "
     "12 dB up or down and a characteristic of its own: a line from input level to output "
     "level that you bend with the mouse. A look-ahead detector follows each band's peaks, so "
     "the gain is already down when a peak arrives. The bands are summed (or, with Solo, only "
     "the active band is heard), the Output gain is applied, and the soft clipper, when it is "
     "on, keeps the result within full scale."},

    {Kind::Heading, nullptr, "The Output dial"},
    {Kind::Item, "Drag round",
     "Press on the knob and move the mouse round it: the pointer follows in steps of 0.5 dB, "
     "from -12 dB at the lower left to +12 dB at the lower right. A drag through the gap at "
     "the bottom does not jump to the other end."},
    {Kind::Item, "Control-drag", "The same in fine steps of 0.1 dB."},
    {Kind::Item, "Shift-click", "Back to 0 dB."},
    {Kind::Item, "Wheel", "0.5 dB a notch, 0.1 dB with Control held."},
    {Kind::Paragraph, nullptr, "The window under the knob shows the gain in dB."},

    {Kind::Heading, nullptr, "The switches"},
    {Kind::Item, "Complex",
     "Two detector stages in series, a slow one and a fast one, each doing half of the gain "
     "change: smooth and transparent. This is the default."},
    {Kind::Item, "Classic",
     "One fast stage doing all of it: tighter and more audible, with a shorter latency."},
    {Kind::Item, "SoftClip",
     "A gentle clipper after the Output gain that keeps the sound within full scale."},
    {Kind::Item, "Solo", "Only the active band is heard: handy for tuning one band at a time."},

    {Kind::Heading, nullptr, "The Frequency Bands display"},
    {Kind::Paragraph, nullptr,
     "Frequency runs from left to right on an octave scale, band gain from -12 dB at the "
     "bottom to +12 dB at the top. The bands are drawn as tabs between their borders; the "
     "active band is bright green. The small readout shows the value of what you drag: a "
     "border in Hz, from 1000 Hz on in kHz, a gain in dB."},
    {Kind::Item, "Border",
     "Drag a border handle left or right. Two borders never come closer than half an octave; "
     "pushing against a neighbour stops there. Shift-click puts a border back to its evenly "
     "spaced place; Control drags it in fine steps."},
    {Kind::Item, "Add a band",
     "Drag the outermost border inward from the edge of the display: a new band appears "
     "between the edge and the border you drag (up to five bands)."},
    {Kind::Item, "Remove a band",
     "Drag a border onto the edge of the display: the band beyond it disappears, and the "
     "curves of the other bands move with their bands."},
    {Kind::Item, "Gain handle",
     "Drag a band's handle up or down to change its gain. Control drags in fine steps of "
     "0.01 dB per pixel; Shift-click sets 0 dB; the wheel over a handle moves it too."},
    {Kind::Item, "Active band",
     "Click into a band to make it active: the Characteristic display then edits its curve. "
     "Hold the button and sweep across the display to make each band under the pointer "
     "active in turn."},

    {Kind::Heading, nullptr, "The Characteristic display"},
    {Kind::Paragraph, nullptr,
     "The input level runs from left to right, the output level from bottom to top, both from "
     "-120 dB to full scale. The straight diagonal leaves a band unchanged; a curve below it "
     "turns the band down. The leftmost point that leaves the diagonal acts as the band's "
     "threshold. All bands' curves are drawn, the active one brightest and with its points "
     "as handles."},
    {Kind::Item, "Insert", "Click on the active curve to add a point there (up to 32 points)."},
    {Kind::Item, "Move",
     "Drag a point. It stays between its neighbours, so the curve keeps rising; the two end "
     "points stay at the left and right edges. Control moves it in fine steps."},
    {Kind::Item, "Delete", "Shift-click a point. The end points cannot be deleted."},
    {Kind::Item, "Select",
     "Drag a rectangle on empty ground: the points inside it are selected. Then drag one of "
     "them, and the whole group moves together as one piece."},
    {Kind::Item, "Readout",
     "While you drag a point, the readout shows its input level, output level and gain in dB."},
    {Kind::Item, "Level dot",
     "The dot on the active curve shows the band's level as it plays. It turns red when the "
     "level is above the top of the curve."},

    {Kind::Heading, nullptr, "The presets"},
    {Kind::Item, "FM Radio",
     "Four bands held firmly together, the lows and highs lifted by 3 dB, soft clipping on: "
     "dense and loud, as on the radio."},
    {Kind::Item, "Electric Bass",
     "A strong multi-point curve on the lowest band, the mids from 600 Hz to 4 kHz lifted "
     "by 9 dB: a bass that stays in front."},
    {Kind::Item, "Electric Guitar",
     "Deep compression with curves that end below full scale, every band lifted: sustain and "
     "bite."},
    {Kind::Item, "Acoustic Guitar",
     "Gentle curves of many points, output 6.5 dB down, soft clipping off: the body of the "
     "instrument without its peaks."},
    {Kind::Paragraph, nullptr,
     "A preset replaces the current setting; change it further as you like. Choosing the "
     "same preset again brings it back."},

    {Kind::Heading, nullptr, "Files and playback"},
    {Kind::Paragraph, nullptr,
     "A long file plays its first 15 seconds again and again; a shorter one plays to its end, "
     "followed by up to a second of silence, and starts again. A mono file is heard on both "
     "sides. The demo's own files are in the folder Audio: a full mix in Audio/Compressor "
     "and single instruments in Audio/Larkspur, some in mono, 24 bit or 48 kHz."},
    {Kind::Paragraph, nullptr,
     "If the sound output is in use by another program, \"Output-Device busy\" is shown and "
     "playback stays off; press Play again once it is free."},

    {Kind::Heading, nullptr, "This window"},
    {Kind::Paragraph, nullptr,
     "Scroll with the bar at the right or with the mouse wheel. The flags at the top switch "
     "between English and German. Closing this window does not end the program; Info opens "
     "it again. Closing the main window ends the program."},

    {Kind::Footer, nullptr, "Compressor Demo - artwork, sound and text made for this program"},
};

}  // namespace

// Hands out a read-only view of the static array, so callers may keep it without regard to
// lifetime. The array is private to this file, which makes this function the only way to reach it.
// Both language functions return the same span type, and that lets drawHelp choose between them in
// one expression and treat the texts alike from then on.
std::span<const Block> english() { return kEnglish; }

}  // namespace help_text
