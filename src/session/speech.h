#pragma once
// Spoken scores: the clock hour of a shot, the text spoken for it, and the espeak-ng voice that
// speaks it on a short-lived thread of its own.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halvik {

// The synthesiser could not be set up or could not speak.
class SpeechError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The clock hour (1 to 12) in which a position (mm, x right, y up) lies from the face centre.
// The centre itself is taken as 12.
int shot_clock(double x, double y);

// "10at3oclock": the score text, "at", the hour and "oclock", without blanks.
std::string score_speech_text(std::string_view score_text, int hour);

// Speech settings: 140 words per minute at full normal volume.
inline constexpr int kSpeechRate = 140;
inline constexpr int kSpeechVolume = 100;  // espeak-ng's 0..200 scale, 100 being normal

// Speaks one text through the sound device and returns when it has been spoken. Requests are
// serialised: one synthesiser at a time. Throws SpeechError.
void say(const std::string& text);

// Synthesises one text into memory (no sound device) and returns the 16-bit samples.
struct SynthesisedSpeech {
    std::vector<std::int16_t> samples;
    int sample_rate = 0;  // Hz
};
SynthesisedSpeech synthesise_to_memory(const std::string& text);

// Where a session sends its texts.
class Speaker {
  public:
    virtual ~Speaker() = default;
    // Returns at once; the text is spoken on a short-lived thread holding its own copy.
    virtual void speak(std::string text) = 0;
};

// The station's speaker: `say` on a detached thread; a failure goes to the console.
class EspeakSpeaker : public Speaker {
  public:
    void speak(std::string text) override;
};
Speaker& station_speaker();

}  // namespace halvik
