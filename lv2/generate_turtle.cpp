// compressor-lv2-turtle OUT_DIR BINARY [UI_BINARY]: writes the bundle's
// manifest.ttl, compressor.ttl (plugin, ports, and the UI when there is one)
// and presets.ttl (the factory presets) into OUT_DIR. Run at build time: ports, ranges, defaults,
// texts and presets come from the effect itself, so the description cannot drift.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effect/factory_presets.h"
#include "effect/program_chunk.h"
#include "lv2/control_ports.h"
#include "lv2/plugin_uris.h"
#include "tools/compressor-render/effect_host.h"

#ifndef COMPRESSOR_VERSION_MINOR
// The build can define both version numbers; they become lv2:minorVersion and lv2:microVersion in
// pluginTurtle.
#define COMPRESSOR_VERSION_MINOR 0
#endif
#ifndef COMPRESSOR_VERSION_PATCH
#define COMPRESSOR_VERSION_PATCH 0
#endif

namespace {

using lv2port::ControlKind;
using lv2port::ControlPort;

const char* const kMaintainer = "Compressor Demo developers";

// Each of the three files is parsed on its own, so each starts with this block. A prefix used
// anywhere below must be declared here, or a Turtle reader rejects the file that uses it.
const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A decimal literal that reads back as the same float.
std::string number(float value) {
    // Large enough for any finite float in fixed notation: the largest has 39 digits before the
    // point, and the tiniest need fewer than 60 characters in all.
    char text[64];
    // Without a precision std::to_chars picks the shortest text that reads back exactly, and it
    // ignores the locale, so the separator is a point everywhere. Fixed notation keeps exponents
    // out, which would make the literal a double in Turtle.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string s(text, result.ptr);
    // A whole number comes out without a point, and Turtle would type it as an integer: 20 becomes
    // 20.0.
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

// Makes a short Turtle string. Only the quote and the backslash are escaped, so the text must not
// contain line breaks.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Packs three bytes at a time into 24 bits and writes them as four 6-bit digits. Bytes missing at
// the end count as zero and their digits become '=': the single byte 77 gives 19, 16 and two pads,
// so TQ==.
std::string base64(const std::uint8_t* data, std::size_t size) {
    static const char* const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t n = std::uint32_t(data[i]) << 16 |
                                (i + 1 < size ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                (i + 2 < size ? std::uint32_t(data[i + 2]) : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < size ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? digits[n & 63] : '=';
    }
    return out;
}

// Returns the bare URI, without angle brackets. The manifest and presets.ttl both take it from
// here, since a host joins the two descriptions of a preset by this URI.
std::string presetUri(int number) {
    return std::string(kCompressorPluginUri) + "#preset" + std::to_string(number);
}

// Unlike presetUri, this returns the URI in angle brackets, ready to stand as a Turtle term.
std::string pluginPart(const char* fragment) {
    return std::string("<") + kCompressorPluginUri + "#" + fragment + ">";
}

// Each audio port belongs to the stereo group of its side, as its left or
// right channel.
void audioPort(std::ostream& out, std::uint32_t index, bool input, const char* symbol,
               const char* name, bool left) {
    // Like the other port writers, this one writes only what goes between the square brackets.
    // pluginTurtle puts the brackets and commas around it, so the last property ends without a
    // semicolon.
    out << "\t\ta lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort")
        << " ;\n\t\tlv2:index " << index << " ;\n\t\tlv2:symbol \"" << symbol
        << "\" ;\n\t\tlv2:name \"" << name << "\" ;\n\t\tpg:group "
        << pluginPart(input ? "in" : "out") << " ;\n\t\tlv2:designation "
        << (left ? "pg:left" : "pg:right") << "\n";
}

void controlPort(std::ostream& out, std::uint32_t index, const ControlPort& port) {
    const bool output = port.kind == ControlKind::Meter || port.kind == ControlKind::BandLevel ||
                        port.kind == ControlKind::BandReduction;
    out << "\t\ta lv2:ControlPort , " << (output ? "lv2:OutputPort" : "lv2:InputPort")
        << " ;\n\t\tlv2:index " << index << " ;\n\t\tlv2:symbol " << quoted(port.symbol)
        << " ;\n\t\tlv2:name " << quoted(port.name) << " ;\n";
    // A default is what a host sets an input to, so outputs go without one.
    if (!output) out << "\t\tlv2:default " << number(port.defaultValue) << " ;\n";
    // The maximum is left without its semicolon: each case below that adds properties starts with
    // one, so a kind that adds nothing, such as the meter, still ends correctly.
    out << "\t\tlv2:minimum " << number(port.minimum) << " ;\n\t\tlv2:maximum "
        << number(port.maximum);
    switch (port.kind) {
        case ControlKind::Decibel:
        case ControlKind::BandLevel:
        case ControlKind::BandReduction: out << " ;\n\t\tunits:unit units:db"; break;
        case ControlKind::Toggle: out << " ;\n\t\tlv2:portProperty lv2:toggled"; break;
        case ControlKind::Integer: out << " ;\n\t\tlv2:portProperty lv2:integer"; break;
        // The limits are already in Hz here, as readControlPorts converted them. They are powers
        // of two of the table's values and so above zero, which a logarithmic scale needs.
        case ControlKind::Frequency:
            out << " ;\n\t\tunits:unit units:hz ;\n\t\tlv2:portProperty pprops:logarithmic";
            break;
        // All scale points are objects of one lv2:scalePoint, joined by commas. The predicate is
        // written with the first point, so a port without texts gets none and the Turtle stays
        // valid.
        case ControlKind::Enumeration:
            out << " ;\n\t\tlv2:portProperty lv2:integer , lv2:enumeration";
            for (std::size_t i = 0; i < port.scalePoints.size(); ++i)
                out << (i == 0 ? " ;\n\t\tlv2:scalePoint " : " , ") << "[\n\t\t\trdfs:label "
                    << quoted(port.scalePoints[i].second) << " ;\n\t\t\trdf:value "
                    << number(port.scalePoints[i].first) << "\n\t\t]";
            break;
        case ControlKind::Meter: break;
    }
    out << "\n";
}

// The message ports: patch messages about the curves, in and out; room for a
// curve record and its message around it. Optional: a host without a UI
// (lv2apply, say) leaves them unconnected.
void messagePort(std::ostream& out, std::uint32_t index, bool input) {
    // A Set from forgeCurvesSet takes 1360 bytes: 8 for the atom header, 8 for the object body, 24
    // for the property and 1320 for the padded curve chunk. The sequence header and the time stamp
    // add 24, so one message fits well within the 4096 bytes asked for.
    out << "\t\ta atom:AtomPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort")
        << " ;\n\t\tlv2:index " << index << " ;\n\t\tlv2:symbol \""
        << (input ? lv2port::kMessagesInSymbol : lv2port::kMessagesOutSymbol)
        << "\" ;\n\t\tlv2:name \"" << (input ? "Messages in" : "Messages out")
        << "\" ;\n\t\tatom:bufferType atom:Sequence ;\n\t\tatom:supports patch:Message ;\n"
        << "\t\tlv2:designation lv2:control ;\n\t\trsz:minimumSize 4096 ;\n"
        << "\t\tlv2:portProperty lv2:connectionOptional\n";
}

// Describes the UI as a subject of its own. The text declares no prefixes, so it is only valid
// after pluginTurtle's opening block.
std::string uiTurtle() {
    std::ostringstream out;
    out << "<" << kCompressorUiUri << ">\n\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , urid:map ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , opts:options ;\n"
        << "\topts:supportedOption <http://lv2plug.in/ns/ext/parameters#sampleRate> ;\n"
        << "\tlv2:extensionData ui:idleInterface ;\n"
        << "\tui:portNotification [\n\t\tui:plugin <" << kCompressorPluginUri
        << "> ;\n\t\tlv2:symbol \"" << lv2port::kMessagesOutSymbol
        << "\" ;\n\t\tui:notifyType atom:Object\n\t]";
    // The band meters reach the UI as port events.
    for (const ControlPort& port : lv2port::readBandMeterPorts())
        out << " , [\n\t\tui:plugin <" << kCompressorPluginUri << "> ;\n\t\tlv2:symbol "
            << quoted(port.symbol) << " ;\n\t\tui:protocol ui:floatProtocol\n\t]";
    // The notification list is still open up to here, as each band meter was added to it with a
    // comma; the full stop ends the list and the subject.
    out << " .\n";
    return out.str();
}

// Expects the ports as readControlPorts returns them, with the meter last, because the indices are
// counted off in list order. The text is one long statement about the plugin, followed by the
// subjects it refers to.
std::string pluginTurtle(const std::vector<ControlPort>& ports, bool withUi) {
    std::ostringstream out;
    out << kPrefixes << "<" << kCompressorPluginUri << ">\n"
        << "\ta lv2:Plugin , lv2:CompressorPlugin , doap:Project ;\n"
        << "\tdoap:name \"Compressor Demo five-band compressor\" ;\n"
        << "\trdfs:comment \"One to five bands split by zero-phase crossovers, each with its own "
           "gain and drawn characteristic, an output gain and a soft clipper.\" ;\n"
        << "\tdoap:license " << pluginPart("license") << " ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name " << quoted(kMaintainer)
        << "\n\t] ;\n"
        << "\tlv2:minorVersion " << COMPRESSOR_VERSION_MINOR << " ;\n"
        << "\tlv2:microVersion " << COMPRESSOR_VERSION_PATCH << " ;\n"
        << "\tlv2:optionalFeature urid:map , work:schedule ;\n"
        << "\tlv2:extensionData state:interface , work:interface ;\n"
        << "\tpg:mainInput " << pluginPart("in") << " ;\n"
        << "\tpg:mainOutput " << pluginPart("out") << " ;\n"
        << "\tpatch:writable <" << kCurvesPropertyUri << "> ;\n"
        << "\tpatch:readable <" << kCurvesPropertyUri << "> ;\n";
    // Written only when uiTurtle is appended below, so the plugin never points at a UI that has no
    // description.
    if (withUi) out << "\tui:ui <" << kCompressorUiUri << "> ;\n";
    out << "\tlv2:port [\n";
    audioPort(out, lv2port::kInputLeft, true, "in_l", "In left", true);
    out << "\t] , [\n";
    audioPort(out, lv2port::kInputRight, true, "in_r", "In right", false);
    out << "\t] , [\n";
    audioPort(out, lv2port::kOutputLeft, false, "out_l", "Out left", true);
    out << "\t] , [\n";
    audioPort(out, lv2port::kOutputRight, false, "out_r", "Out right", false);
    // Counting from 4 must end where portLayout expects it. With 20 control inputs they take 4 to
    // 23 and the meter 24; latency is then 25, enabled 26, the messages 27 and 28, and the band
    // meters 29 to 38.
    std::uint32_t index = lv2port::kFirstControl;
    for (const ControlPort& port : ports) {
        out << "\t] , [\n";
        controlPort(out, index++, port);
    }
    // Hosts find the latency by its designation or, older ones, by the
    // reportsLatency property: both are given.
    const std::size_t controlInputs = ports.size() - 1;  // all but the meter
    out << "\t] , [\n"
        << "\t\ta lv2:ControlPort , lv2:OutputPort ;\n\t\tlv2:index "
        << lv2port::latencyPortIndex(controlInputs) << " ;\n\t\tlv2:symbol \""
        << lv2port::kLatencySymbol << "\" ;\n"
        << "\t\tlv2:name \"Latency\" ;\n\t\tlv2:designation lv2:latency ;\n"
        << "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1000000.0 ;\n"
        << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
        << "\t\tunits:unit units:frame\n"
        << "\t] , [\n"
        << "\t\ta lv2:ControlPort , lv2:InputPort ;\n\t\tlv2:index "
        << lv2port::enabledPortIndex(controlInputs) << " ;\n\t\tlv2:symbol \""
        << lv2port::kEnabledSymbol << "\" ;\n"
        << "\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n"
        << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n"
        << "\t\tlv2:portProperty lv2:toggled\n"
        << "\t] , [\n";
    const lv2port::PortLayout layout = lv2port::portLayout(controlInputs);
    messagePort(out, layout.messagesIn, true);
    out << "\t] , [\n";
    messagePort(out, layout.messagesOut, false);
    // Counting up gives the same indices as bandMeterPortIndex, because the list alternates level
    // and reduction: the reduction of band 3 is the sixth entry, at bandMeters + 5.
    std::uint32_t meterIndex = layout.bandMeters;
    for (const ControlPort& port : lv2port::readBandMeterPorts()) {
        out << "\t] , [\n";
        controlPort(out, meterIndex++, port);
    }
    // The full stop ends the plugin's statement. The groups, the license and the two properties
    // named above by URI now get their own descriptions.
    out << "\t] .\n\n"
        << pluginPart("in") << "\n\ta pg:InputGroup , pg:StereoGroup ;\n"
        << "\tlv2:symbol \"in\" ;\n\trdfs:label \"Input\" .\n\n"
        << pluginPart("out") << "\n\ta pg:OutputGroup , pg:StereoGroup ;\n"
        << "\tlv2:symbol \"out\" ;\n\trdfs:label \"Output\" ;\n\tpg:source " << pluginPart("in")
        << " .\n\n"
        << pluginPart("license") << "\n\trdfs:label \"Proprietary\" ;\n"
        << "\trdfs:comment \"The terms the whole program is under (LicenseRef-proprietary).\" "
           ".\n\n"
        << "<" << kProgramStateKey << ">\n\ta rdf:Property ;\n\trdfs:label \"program\" ;\n"
        << "\trdfs:comment \"The current program as the effect's program chunk: 1360 bytes of "
           "settings and band curves, and the 64-byte program name.\" ;\n"
        << "\trdfs:range atom:Chunk .\n\n"
        << "<" << kCurvesPropertyUri << ">\n\ta lv2:Parameter ;\n\trdfs:label \"curves\" ;\n"
        << "\trdfs:comment \"The five band curves: 1300 bytes, five 260-byte curve records, band 1 "
           "first.\" ;\n"
        << "\trdfs:range atom:Chunk .\n";
    if (withUi) out << "\n" << uiTurtle();
    return out.str();
}

// Each preset: its port values as the effect reports them after loading it,
// and the preset's own program chunk as state (it carries the curves).
std::string presetsTurtle(CEffectHost& host, const std::vector<ControlPort>& ports) {
    std::ostringstream out;
    out << kPrefixes;
    // Presets are numbered from 1, and the same numbers appear in their URIs in the manifest.
    for (int n = 1; n <= kFactoryPresetCount; ++n) {
        const ProgramChunk* chunk = factoryPreset(n);
        // Has to come before the parameterValue calls below, which read the program the host holds
        // at that moment. The host is left with the last preset loaded.
        host.loadProgram(chunk, kProgramChunkSize);
        out << "<" << presetUri(n) << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <"
            << kCompressorPluginUri << "> ;\n\trdfs:label " << quoted(factoryPresetName(n))
            << " ;\n\tlv2:port ";
        bool first = true;
        // The list holds neither the enabled input nor the latency, so a preset does not touch the
        // bypass. The meter is an output and has no value to set.
        for (const ControlPort& port : ports) {
            if (port.kind == ControlKind::Meter) continue;
            // The effect reports a border as log2 of Hz, while pset:value must be in the port's
            // unit: about 9.644 becomes 800.
            const float value = lv2port::effectToPort(port, host.parameterValue(port.parameter));
            out << (first ? "[\n" : " , [\n") << "\t\tlv2:symbol " << quoted(port.symbol)
                << " ;\n\t\tpset:value " << number(value) << "\n\t]";
            first = false;
        }
        // LV2 hosts commonly turn an xsd:base64Binary literal into an atom:Chunk, which is the
        // range pluginTurtle declares for this key.
        out << " ;\n\tstate:state [\n\t\t<" << kProgramStateKey << "> \""
            << base64(reinterpret_cast<const std::uint8_t*>(chunk), sizeof *chunk)
            << "\"^^xsd:base64Binary\n\t] .\n\n";
    }
    return out.str();
}

// Hosts scan the manifest first, so it says only what exists and where the rest is. The file names
// are written as given and resolved relative to the bundle, so they must be valid as relative
// URIs.
std::string manifestTurtle(const std::string& binary, const std::string& uiBinary) {
    std::ostringstream out;
    out << kPrefixes << "<" << kCompressorPluginUri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <"
        << binary << "> ;\n\trdfs:seeAlso <compressor.ttl> .\n";
    // An empty name leaves the UI out. main derives withUi from the same test, which keeps the
    // manifest and compressor.ttl in agreement.
    if (!uiBinary.empty())
        out << "\n<" << kCompressorUiUri << ">\n\ta ui:X11UI ;\n\tui:binary <" << uiBinary
            << "> ;\n\trdfs:seeAlso <compressor.ttl> .\n";
    // A preset missing from the manifest would not be found, even with its full description in
    // presets.ttl.
    for (int n = 1; n <= kFactoryPresetCount; ++n)
        out << "\n<" << presetUri(n) << ">\n\ta pset:Preset ;\n\tlv2:appliesTo <"
            << kCompressorPluginUri << "> ;\n\trdfs:seeAlso <presets.ttl> .\n";
    return out.str();
}

bool writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends as they are on every platform, and an existing file is
    // replaced.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so a full disk may show only now; the test has to
    // follow it. A failed open is caught by the same test, since the stream stays in its failed
    // state.
    file.close();
    if (!file) std::fprintf(stderr, "compressor-lv2-turtle: cannot write %s\n", path.c_str());
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage returns 2, a failure while working returns 1, so a build script can tell them
    // apart.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: compressor-lv2-turtle OUT_DIR BINARY [UI_BINARY]\n");
        return 2;
    }
    // Only presetsTurtle needs the running effect, but it is checked before anything is written,
    // so a failure here leaves the directory untouched.
    CEffectHost host;
    if (!host.isReady()) {
        std::fprintf(stderr, "compressor-lv2-turtle: the effect cannot be created\n");
        return 1;
    }
    const std::vector<ControlPort> ports = lv2port::readControlPorts();
    const std::string dir = argv[1];
    const std::string uiBinary = argc == 4 ? argv[3] : "";
    // The chain stops at the first file that fails: later texts are not even built, while files
    // already written stay in place.
    const bool ok = writeFile(dir + "/manifest.ttl", manifestTurtle(argv[2], uiBinary)) &&
                    writeFile(dir + "/compressor.ttl", pluginTurtle(ports, !uiBinary.empty())) &&
                    writeFile(dir + "/presets.ttl", presetsTurtle(host, ports));
    return ok ? 0 : 1;
}
