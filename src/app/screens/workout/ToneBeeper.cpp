/*
 * Turns a tone into samples and hands them to the sink. play() asks buffer() for the samples,
 * which come from notes(), gap() and sequence() on first use and from m_buffers afterwards, then
 * opens the sink if needed and starts them. Closing the sink keeps the buffers, so a later tone
 * only has to open the output again.
 */
#include "app/screens/workout/ToneBeeper.h"

#include "runtime/LogCategories.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace taldo::app {

namespace {

constexpr double amplitude = 0.9;
constexpr double fadeSeconds = 0.005;

// Whole frames of a duration, or none when the duration cannot be a length.
std::optional<std::int64_t> frames(double seconds, double sampleRate)
{
    const double count = seconds * sampleRate;
    // The range is tested before the cast, since converting a double that does not fit an integer
    // is undefined. A fraction is cut off: 0.12 s at 44,100 gives 5,292 frames.
    if (!std::isfinite(count) || count < 0 || count > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int64_t>(count);
}

} // namespace

ToneBeeper::ToneBeeper(std::unique_ptr<ToneSink> sink) : m_sink(std::move(sink))
{
    // The sink is used at once, so it must not be null. The callback holds this object's address,
    // which is why the destructor clears it before the sink goes.
    m_sink->onOutputsChanged = [this] { outputsChanged(); };
}

ToneBeeper::~ToneBeeper() { m_sink->onOutputsChanged = nullptr; }

std::vector<ToneBeeper::Note> ToneBeeper::notes(Tone tone)
{
    switch (tone) {
    case Tone::countdown:
    case Tone::cadenceBack:
        return {{880, 0.12}};
    case Tone::step:
        return {{1320, 0.30}};
    case Tone::done:
        return {{1320, 0.15}, {1320, 0.15}};
    case Tone::cadenceAlert:
        return {{660, 0.10}, {660, 0.10}};
    }
    return {};
}

double ToneBeeper::gap(Tone tone)
{
    switch (tone) {
    case Tone::done:
        return 0.08;
    case Tone::cadenceAlert:
        return 0.06;
    default:
        return 0;
    }
}

std::optional<std::vector<float>> ToneBeeper::sequence(const std::vector<Note> &notes, double gap, double sampleRate)
{
    const auto gapFrames = frames(gap, sampleRate);
    // The rate needs its own test: with a gap of 0, a rate of 0 still yields a valid count of 0
    // frames.
    if (!gapFrames || !std::isfinite(sampleRate) || sampleRate <= 0)
        return std::nullopt;
    std::vector<std::int64_t> noteFrames;
    std::int64_t total = 0;
    for (const Note &note : notes) {
        const auto count = frames(note.seconds, sampleRate);
        if (!count || !std::isfinite(note.hz))
            return std::nullopt;
        noteFrames.push_back(*count);
        total += *count;
    }
    // Guarded because size() is unsigned and 0 - 1 would wrap. For the done tone the total is
    // 6,615 + 3,528 + 6,615 = 16,758 frames.
    if (!notes.empty())
        total += static_cast<std::int64_t>(notes.size() - 1) * *gapFrames;
    if (total < 1 || total > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;

    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(total));
    const double fade = fadeSeconds * sampleRate;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i > 0)
            out.insert(out.end(), static_cast<std::size_t>(*gapFrames), 0.0F);
        const std::int64_t count = noteFrames[i];
        const double step = notes[i].hz * 2 * std::numbers::pi / sampleRate;
        for (std::int64_t j = 0; j < count; ++j) {
            // At 44,100 the fade spans 220.5 frames: frame 0 is silent, frame 221 is the first at
            // full level, and the last frame is at 1/220.5. The ramps keep a note from clicking at
            // its edges.
            const double envelope =
                std::min({1.0, static_cast<double>(j) / fade, static_cast<double>(count - j) / fade});
            out.push_back(static_cast<float>(std::sin(static_cast<double>(j) * step) * amplitude * envelope));
        }
    }
    return out;
}

// Only a tone that was made is kept; a failed one is tried again on the next call. The samples are
// const because the map and the sink share them.
std::shared_ptr<const std::vector<float>> ToneBeeper::buffer(Tone tone)
{
    if (const auto it = m_buffers.find(tone); it != m_buffers.end())
        return it->second;
    auto samples = sequence(notes(tone), gap(tone), ToneSink::sampleRate);
    if (!samples)
        return nullptr;
    auto made = std::make_shared<const std::vector<float>>(std::move(*samples));
    m_buffers.emplace(tone, made);
    return made;
}

void ToneBeeper::play(Tone tone)
{
    // The samples come first, so a tone that cannot be made neither opens the output nor cuts off
    // the one sounding.
    auto samples = buffer(tone);
    if (!samples)
        return;
    if (!m_sink->isOpen() && !m_sink->open())
        return;
    m_sink->stop();
    m_sink->start(std::move(samples));
}

void ToneBeeper::stop() { m_sink->close(); }

void ToneBeeper::outputsChanged()
{
    qCInfo(runtime::lcAudio) << "audio outputs changed; the output opens again on the next tone";
    m_sink->close();
}

} // namespace taldo::app
