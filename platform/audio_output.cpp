// The output choice (COMPRESSOR_DEMO_AUDIO), the buffer rules every output
// shares, and the hand-back of a finished buffer.

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/audio_internal.h"
#include "platform/audio_output.h"

namespace platform {

namespace {

// Opening runs as a chain of checks that each give a reason and return null: format, notification
// thread, environment choice, then the faults that act at open. Only then is a paced output built
// or the installed opener called, and a wrapper added if later faults are set. The base-class
// methods keep the flag bits that a derived write() relies on, and postDone ends each trip through
// the queue. The opener is atomic, so installing it may overlap an open on another thread.
std::atomic<AudioOpener> g_sdlOpener{nullptr};

constexpr const char* kChoices = "sdl, null or capture:PATH";

}  // namespace

namespace detail {

// Bits round up to whole bytes: 16-bit stereo gives 2 * ((16 + 7) / 8) = 4.
int frameBytes(const AudioFormat& format) { return format.channels * ((format.bits + 7) / 8); }

std::uint32_t framesIn(const AudioBuffer& buffer, const AudioFormat& format) {
    const int size = frameBytes(format);
    return size > 0 ? buffer.bytes / static_cast<std::uint32_t>(size) : 0;
}

}  // namespace detail

bool AudioOutput::prepare(AudioBuffer& buffer) {
    // Preparing again would overwrite the flags, losing the queued bit while the device still
    // holds the buffer.
    if (buffer.flags & kAudioBufferQueued) return false;
    const auto size = static_cast<std::uint32_t>(detail::frameBytes(format_));
    // The zero-size test must come before the remainder, which would otherwise divide by zero.
    // With 4-byte frames, 4096 bytes pass and 4098 fail.
    if (!buffer.data || buffer.bytes == 0 || size == 0 || buffer.bytes % size != 0) return false;
    buffer.flags = kAudioBufferPrepared;
    return true;
}

bool AudioOutput::unprepare(AudioBuffer& buffer) {
    if (buffer.flags & kAudioBufferQueued) return false;
    buffer.flags &= ~kAudioBufferPrepared;
    return true;
}

void AudioOutput::postDone(AudioBuffer& buffer, ThreadId notify) {
    // Flags change before the post, because the notified thread may reuse the buffer at once. The
    // prepared bit survives (0x3 becomes 0x5), so the buffer can be written again without another
    // prepare().
    buffer.flags = (buffer.flags & ~kAudioBufferQueued) | kAudioBufferDone;
    postThreadMessage(notify, kMsgAudioBufferDone, reinterpret_cast<WParam>(this),
                      reinterpret_cast<LParam>(&buffer));
}

void installSdlAudioOpener(AudioOpener opener) { g_sdlOpener.store(opener); }

bool checkAudioChoice(const char* value, std::string* error) {
    if (!value || !*value || std::strcmp(value, "sdl") == 0 || std::strcmp(value, "null") == 0)
        return true;
    // The prefix is 8 characters long, so value[8] is the path's first; an empty path is refused.
    if (std::strncmp(value, "capture:", 8) == 0 && value[8] != '\0') return true;
    if (error) {
        *error =
            std::string("COMPRESSOR_DEMO_AUDIO=") + value + " is not known (use " + kChoices + ")";
    }
    return false;
}

std::unique_ptr<AudioOutput> openAudioOutput(const AudioOpenRequest& request, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    const AudioFormat& f = request.format;
    if (f.channels < 1 || f.channels > 8 || f.bits != 16 || f.sampleRate < 8000 ||
        f.sampleRate > 384000) {
        why = "unsupported output format (16-bit PCM, 1 to 8 channels, 8 to 384 kHz)";
        return nullptr;
    }
    if (request.notify == 0) {
        why = "no notification thread";
        return nullptr;
    }
    const char* choice = std::getenv("COMPRESSOR_DEMO_AUDIO");
    // Past this check, a choice that is neither null nor capture can only be unset, empty or sdl,
    // so the last branches need no name test.
    if (!checkAudioChoice(choice, &why)) return nullptr;

    const AudioFaults faults = currentAudioFaults();
    if (faults.busy) {
        why = "the output device is busy";
        return nullptr;
    }
    bool claimed = false;
    if (faults.exclusive) {
        if (!detail::claimExclusiveOutput()) {
            why = "the output device is busy (already open)";
            return nullptr;
        }
        claimed = true;
    }

    std::unique_ptr<AudioOutput> output;
    if (choice && std::strcmp(choice, "null") == 0) {
        output = detail::openPacedOutput(request, nullptr, faults.speed, &why);
    } else if (choice && std::strncmp(choice, "capture:", 8) == 0) {
        output = detail::openPacedOutput(request, choice + 8, faults.speed, &why);
    } else if (AudioOpener opener = g_sdlOpener.load()) {
        output = opener(request, &why);
    } else {
        why = "this program has no SDL audio output (COMPRESSOR_DEMO_AUDIO=null or capture:PATH)";
    }
    if (!output) {
        // A failed open must give its claim back, or later exclusive opens would report busy with
        // nothing open.
        if (claimed) detail::releaseExclusiveOutput();
        return nullptr;
    }
    if (detail::anyFaultAfterOpen(faults))
        output = detail::wrapWithFaults(std::move(output), faults, request.notify);
    return output;
}

}  // namespace platform
