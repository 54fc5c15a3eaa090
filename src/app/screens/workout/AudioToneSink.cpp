/*
 * Plays blocks of mono float samples on the default audio output. open() must succeed before
 * start() has any effect; the sink then pulls from m_buffer, which reads the memory m_playing
 * keeps alive. close() drops the sink but keeps watching the devices.
 */
#include "app/screens/workout/AudioToneSink.h"

#include "runtime/LogCategories.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>

namespace taldo::app {

AudioToneSink::AudioToneSink() = default;

AudioToneSink::~AudioToneSink() { close(); }

bool AudioToneSink::open()
{
    if (m_sink)
        return true;
    // Set up before the device is checked, so onOutputsChanged can still report a new output after
    // open() has returned false.
    if (!m_devices) {
        m_devices = std::make_unique<QMediaDevices>();
        QObject::connect(m_devices.get(), &QMediaDevices::audioOutputsChanged, &m_buffer, [this] {
            if (onOutputsChanged)
                onOutputsChanged();
        });
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        qCWarning(runtime::lcAudio).noquote() << "audio output refuses 44.1 kHz mono float:" << device.description();
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, format);
    return true;
}

void AudioToneSink::start(std::shared_ptr<const std::vector<float>> samples)
{
    if (!m_sink || !samples)
        return;
    // QBuffer refuses new data while open, and the old samples must not be released while the sink
    // reads them.
    stop();
    m_playing = std::move(samples);
    // fromRawData() does not copy, so m_playing has to hold the samples for as long as the buffer
    // refers to them.
    m_buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char *>(m_playing->data()),
                                             static_cast<qsizetype>(m_playing->size() * sizeof(float))));
    m_buffer.open(QIODevice::ReadOnly);
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError)
        qCWarning(runtime::lcAudio) << "audio output failed to start:" << m_sink->error();
}

void AudioToneSink::stop()
{
    if (m_sink)
        m_sink->stop();
    m_buffer.close();
}

void AudioToneSink::close()
{
    stop();
    m_sink.reset();
    // The buffer lets go of the samples before m_playing releases them.
    m_buffer.setData(QByteArray());
    m_playing.reset();
}

} // namespace taldo::app
