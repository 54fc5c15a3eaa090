/*
 * Turns two process signals into calls on the simulated trainer. The handler writes one byte to a
 * socket pair, and a notifier on the other end runs readSignal() from the event loop. The pair is
 * global because a signal handler receives no object, and a descriptor of 0 or more marks it as
 * taken.
 */
#include "app/models/SimulatedControlSignals.h"

#include "runtime/LogCategories.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace taldo::app {

namespace {

// [0] written by the handler, [1] read by the notifier.
int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int signal)
{
    const char which = signal == SIGUSR1 ? '1' : '2';
    // Nothing but a write is safe here; a full socket loses the signal.
    [[maybe_unused]] const auto written = ::write(g_pipe[0], &which, 1);
}

} // namespace

SimulatedControlSignals::SimulatedControlSignals(std::shared_ptr<ble::SimulatedTrainer> trainer, QObject *parent)
    : QObject(parent), m_trainer(std::move(trainer))
{
    // A second object made while one is installed stays without a notifier, so its destructor
    // leaves the first one's handlers alone.
    if (!m_trainer || g_pipe[0] >= 0)
        return;
    // Non-blocking on both ends: the handler must not wait on a full socket, and the read loop
    // must end once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGUSR1, &action, nullptr) != 0 || ::sigaction(SIGUSR2, &action, nullptr) != 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimulatedControlSignals::readSignal);
}

SimulatedControlSignals::~SimulatedControlSignals()
{
    if (!m_notifier)
        return;
    // The handlers go first, so that no later signal writes to a closed descriptor.
    std::signal(SIGUSR1, SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SimulatedControlSignals::readSignal()
{
    char which = 0;
    // Several signals may be waiting behind one activation, so it reads until nothing is left, in
    // order of arrival.
    while (::read(g_pipe[1], &which, 1) == 1) {
        if (which == '1') {
            qCInfo(runtime::lcDevices, "simulated trainer: control taken away");
            m_trainer->withdrawControl();
        } else {
            qCInfo(runtime::lcDevices, "simulated trainer: control given back");
            m_trainer->giveBackControl();
        }
    }
}

} // namespace taldo::app
