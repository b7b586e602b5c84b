#include "session/speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <array>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/console.h"

namespace halvik {
namespace {

// 180 / 3.14: the hour sectors are measured with this factor, so the diagonals land just past
// the sector boundaries (45.02, 134.98, 225.02, 314.98 degrees).
constexpr double kDegreesPerRadian = 57.324840764331206;

std::string status_message(espeak_ng_STATUS status) {
    std::array<char, 512> buffer{};
    espeak_ng_GetStatusCodeMessage(status, buffer.data(), buffer.size());
    return buffer.data();
}

// One synthesiser for the whole process; every request holds this lock from set-up to end.
std::mutex& engine_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Loads the voice data once. Caller holds the engine lock.
void ensure_engine() {
    static bool ready = false;
    if (ready) return;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status != ENS_OK) {
        espeak_ng_ClearErrorContext(&context);
        throw SpeechError("speech synthesiser unavailable: " + status_message(status));
    }
    ready = true;
}

void check(espeak_ng_STATUS status, const char* what) {
    if (status != ENS_OK) {
        throw SpeechError(std::string(what) + ": " + status_message(status));
    }
}

// Collects the samples of one synthesis; user_data of each event points at the target vector.
int collect_samples(short* wav, int count, espeak_EVENT* events) {
    if (wav == nullptr || count <= 0 || events == nullptr || events->user_data == nullptr) {
        return 0;
    }
    auto* samples = static_cast<std::vector<std::int16_t>*>(events->user_data);
    samples->insert(samples->end(), wav, wav + count);
    return 0;
}

// Sets up the output mode and the voice, then speaks; the caller holds the engine lock.
void synthesise(const std::string& text, espeak_ng_OUTPUT_MODE mode,
                std::vector<std::int16_t>* samples) {
    ensure_engine();
    check(espeak_ng_InitializeOutput(mode, 0, nullptr), "speech output");
    check(espeak_ng_SetVoiceByName("en"), "speech voice");
    check(espeak_ng_SetParameter(espeakRATE, kSpeechRate, 0), "speech rate");
    check(espeak_ng_SetParameter(espeakVOLUME, kSpeechVolume, 0), "speech volume");
    espeak_SetSynthCallback(samples != nullptr ? collect_samples : nullptr);
    const espeak_ng_STATUS result = espeak_ng_Synthesize(
        text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, samples);
    if (result != ENS_OK) {
        // The engine keeps a failed request's status until it is synchronised; clear it so
        // the next request starts clean.
        espeak_ng_Synchronize();
        throw SpeechError("speech synthesis: " + status_message(result));
    }
    check(espeak_ng_Synchronize(), "speech synthesis");
}

}  // namespace

int shot_clock(double x, double y) {
    if (x == 0.0 && y == 0.0) {
        return 12;
    }
    // x = 0 gives an infinite quotient, whose arctangent is +-90 degrees.
    const double quotient = x == 0.0 ? (y > 0 ? INFINITY : -INFINITY) : y / x;
    double a = std::atan(quotient) * kDegreesPerRadian;
    if (x < 0) {
        a += 180;
    } else if (y < 0) {
        a += 360;
    }
    if (a >= 345 || a < 15) return 3;
    // Sectors of 30 degrees counter-clockwise from 15 degrees: hours 2, 1, 12, 11, ... 4.
    constexpr std::array<int, 11> hours = {2, 1, 12, 11, 10, 9, 8, 7, 6, 5, 4};
    const auto sector = static_cast<std::size_t>((a - 15) / 30);
    return hours[std::min<std::size_t>(sector, hours.size() - 1)];
}

std::string score_speech_text(std::string_view score_text, int hour) {
    return std::string(score_text) + "at" + std::to_string(hour) + "oclock";
}

void say(const std::string& text) {
    std::lock_guard lock(engine_mutex());
    synthesise(
        text,
        static_cast<espeak_ng_OUTPUT_MODE>(ENOUTPUT_MODE_SYNCHRONOUS | ENOUTPUT_MODE_SPEAK_AUDIO),
        nullptr);
}

SynthesisedSpeech synthesise_to_memory(const std::string& text) {
    std::lock_guard lock(engine_mutex());
    SynthesisedSpeech speech;
    synthesise(text, ENOUTPUT_MODE_SYNCHRONOUS, &speech.samples);
    speech.sample_rate = espeak_ng_GetSampleRate();
    return speech;
}

void EspeakSpeaker::speak(std::string text) {
    std::thread([text = std::move(text)] {
        try {
            say(text);
        } catch (const std::exception& error) {
            console::printf("Speech failed: %s", error.what());
        }
    }).detach();
}

Speaker& station_speaker() {
    static EspeakSpeaker speaker;
    return speaker;
}

}  // namespace halvik
