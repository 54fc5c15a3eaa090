#pragma once

namespace taldo::app {

// The ride's tones. The ride host owns one for the process; playing a tone
// interrupts the one still sounding.
class Beeper {
public:
    enum class Tone { countdown, step, done, cadenceAlert, cadenceBack };

    virtual ~Beeper() = default;
    virtual void play(Tone tone) = 0;
    // Stops the tone playing, if any, and lets the audio output go.
    virtual void stop() = 0;
};

// Plays nothing.
class SilentBeeper final : public Beeper {
public:
    void play(Tone) override {}
    void stop() override {}
};

} // namespace taldo::app
