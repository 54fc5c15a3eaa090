/*
 * Checks that a preference answered later switches reduced motion on, and how the desktop portal's
 * reply is unpacked. A fake preference stores the callback so that the test picks the moment of
 * the answer, even after the reader is destroyed.
 */
#include "app/screens/cockpit/ReduceMotion.h"

#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace taldo::app;

namespace {

// Answers when the test says, as the portal does some time after the ask.
class LaterPreference : public MotionPreference {
public:
    std::function<void(std::optional<bool>)> pending;
    void readEnableAnimations(std::function<void(std::optional<bool>)> done) override { pending = std::move(done); }
};

TEST(ReduceMotion, OnOnlyWhenTheDesktopTurnsAnimationsOff)
{
    struct Case { std::optional<bool> answer; bool on; };
    // An unknown answer counts like enabled animations, and no signal is sent when the state stays
    // off.
    for (const auto &c : {Case{false, true}, Case{true, false}, Case{std::nullopt, false}}) {
        LaterPreference preference;
        ReduceMotion motion(preference);
        QSignalSpy changed(&motion, &ReduceMotion::onChanged);
        EXPECT_FALSE(motion.on()) << "motion until the desktop answers";
        preference.pending(c.answer);
        EXPECT_EQ(motion.on(), c.on);
        EXPECT_EQ(changed.count(), c.on ? 1 : 0);
    }
    LaterPreference late;
    auto motion = std::make_unique<ReduceMotion>(late);
    // The stored callback outlives the ReduceMotion, so it must notice that its target is gone
    // before touching it.
    motion.reset();
    late.pending(false);  // an answer after the reader is gone is dropped
}

TEST(ReduceMotion, ReadsThePortalsReply)
{
    // The value may arrive wrapped once or twice, and both must be unwrapped to the bool.
    const QVariant plain = QVariant::fromValue(QDBusVariant(false));
    const QVariant nested = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(true))));
    EXPECT_EQ(PortalMotionPreference::fromReply(plain), false);
    EXPECT_EQ(PortalMotionPreference::fromReply(nested), true);
    // The type must be bool: QVariant's own conversion would turn this string into true.
    EXPECT_EQ(PortalMotionPreference::fromReply(QVariant::fromValue(QDBusVariant(QStringLiteral("no")))), std::nullopt);
    EXPECT_EQ(PortalMotionPreference::fromReply(QVariant()), std::nullopt);
}

} // namespace
