#pragma once

#include "app/screens/workout/ToneSink.h"

#include <QBuffer>
#include <QMediaDevices>

#include <memory>

class QAudioSink;

namespace taldo::app {

// The tones on the machine's default audio output through Qt Multimedia.
class AudioToneSink final : public ToneSink {
public:
    AudioToneSink();
    ~AudioToneSink() override;

    bool open() override;
    bool isOpen() const override { return m_sink != nullptr; }
    void start(std::shared_ptr<const std::vector<float>> samples) override;
    void stop() override;
    void close() override;

private:
    // Made with the first open, so that a ride without tones never touches the sound server.
    std::unique_ptr<QMediaDevices> m_devices;
    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
    // What m_buffer reads from, kept alive while it plays.
    std::shared_ptr<const std::vector<float>> m_playing;
};

} // namespace taldo::app
