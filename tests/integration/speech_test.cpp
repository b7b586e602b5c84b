// The station's voice synthesised into memory: no sound device needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "session/speech.h"

namespace halvik {
namespace {

TEST(Speech, a_score_text_is_synthesised_into_audible_samples) {
    const SynthesisedSpeech speech = synthesise_to_memory(score_speech_text("10.4", 3));
    EXPECT_GT(speech.sample_rate, 8000);
    // At 140 words per minute the phrase lasts well over half a second.
    EXPECT_GT(speech.samples.size(), static_cast<std::size_t>(speech.sample_rate / 2));
    const auto loudest =
        std::max_element(speech.samples.begin(), speech.samples.end(),
                         [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    ASSERT_NE(loudest, speech.samples.end());
    EXPECT_GT(std::abs(*loudest), 1000);
}

TEST(Speech, a_longer_text_gives_longer_audio) {
    const auto short_text = synthesise_to_memory("ten");
    const auto long_text = synthesise_to_memory("Speech mode enabled");
    EXPECT_GT(long_text.samples.size(), short_text.samples.size());
}

TEST(Speech, requests_from_several_threads_are_served_one_at_a_time) {
    std::vector<SynthesisedSpeech> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] { results[i] = synthesise_to_memory("9at6oclock"); });
    }
    for (auto& t : threads) t.join();
    // Interleaved syntheses would mix their samples: one result would come back with two
    // phrases, another with none.
    const auto alone = synthesise_to_memory("9at6oclock").samples.size();
    for (const auto& r : results) {
        EXPECT_NEAR(static_cast<double>(r.samples.size()), static_cast<double>(alone),
                    0.1 * static_cast<double>(alone));
    }
}

TEST(Speech, speaking_through_the_sound_device_leaves_memory_synthesis_working) {
    // Without a sound device the request fails; with one it is spoken. Either way the engine
    // must serve the next request.
    try {
        say("ten");
    } catch (const SpeechError&) {
    }
    const auto after = synthesise_to_memory("9at6oclock");
    EXPECT_GT(after.samples.size(), static_cast<std::size_t>(after.sample_rate / 2));
}

}  // namespace
}  // namespace halvik
