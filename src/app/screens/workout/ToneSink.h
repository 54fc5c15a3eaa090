#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace taldo::app {

// The audio output the ride's tones play on: 44,100 samples a second, one
// channel, 32-bit floating point. Main thread.
class ToneSink {
public:
    static constexpr double sampleRate = 44100;

    virtual ~ToneSink() = default;

    // Opens the default output when none is open. False when there is no
    // output, or it refuses the format: the tone is then silence.
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Plays `samples` from their start on the open output.
    virtual void start(std::shared_ptr<const std::vector<float>> samples) = 0;
    // Cuts off what is sounding; the output stays open.
    virtual void stop() = 0;
    // Lets the output go; the next open() takes the default output anew.
    virtual void close() = 0;

    // Called when the machine's outputs change (a headset plugged, a device gone).
    std::function<void()> onOutputsChanged;
};

} // namespace taldo::app
