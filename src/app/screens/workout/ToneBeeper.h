#pragma once

#include "app/screens/workout/ToneSink.h"
#include "app/support/Beeper.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace taldo::app {

// The ride's tones synthesised as sine notes, each tone once and kept, and
// played on a ToneSink that is opened on the first tone. A new tone cuts off
// the one still sounding; a change of the machine's outputs lets the output
// go, and the next tone opens the new default. Main thread.
class ToneBeeper final : public Beeper {
public:
    struct Note {
        double hz = 0;
        double seconds = 0;
    };

    explicit ToneBeeper(std::unique_ptr<ToneSink> sink);
    ~ToneBeeper() override;

    void play(Tone tone) override;
    void stop() override;

    // The notes of a tone and the silence between them, in seconds.
    static std::vector<Note> notes(Tone tone);
    static double gap(Tone tone);

    // The notes one after the other, `gap` seconds of silence between them,
    // each starting at phase zero with 5 ms linear fades at both ends, at
    // 0.9 of full scale. Nothing for no samples at all, and for a duration
    // that is not finite, is negative or exceeds 32-bit frame counts.
    static std::optional<std::vector<float>> sequence(const std::vector<Note> &notes, double gap, double sampleRate);

    // The synthesised tone, made on first use; none when it cannot be made.
    std::shared_ptr<const std::vector<float>> buffer(Tone tone);

private:
    void outputsChanged();

    std::unique_ptr<ToneSink> m_sink;
    std::map<Tone, std::shared_ptr<const std::vector<float>>> m_buffers;
};

} // namespace taldo::app
